// Where a table cell's text sits and how much room it gets: one resolution for
// the module's list table, the A4 viewer, the PDF and the print page.
import type { AlignementH, Densite, PreferencesTableau, StyleResolu } from './types';

/** Record id that stands for the header row in cell styles. */
export const ID_ENTETE = '__header__';

const MOTS_CALCULE_DROITE = [
  'total', 'reste', 'valeur', 'montant', 'cout', 'recette', 'solde', 'net', 'brut', 'prix', 'part',
  'ecart', 'arriere', 'avance', 'moyenne', 'note', 'taux', 'qte', 'quantite', 'nb', 'nombre',
];
const MOTS_DROITE = [
  'montant', 'prix', 'total', 'reste', 'solde', 'tarif', 'cout', 'recette', 'salaire', 'frais',
  'ecolage', 'acompte', 'versement', 'qte', 'quantite', 'moyenne',
];
// "id" counts only as a word of its own ("id", "id_client"), not as the start of "identite".
const DEBUT_CENTRE = /^(code|ref|reference|numero|num|matricule|immatriculation|prefixe|identifiant|id(?![a-z0-9]))/;
const MOTS_CENTRE = ['date', 'statut', 'etat'];

/** Numbers to the right, dates, statuses and references centred, text to the left. */
export function alignementParDefaut(cle: string, type: string): AlignementH {
  const k = String(cle ?? '').toLowerCase();
  const t = String(type ?? '').toLowerCase();
  if (t === 'montant' || t === 'decimal' || t === 'entier') return 'right';
  const mots = t === 'calcule' ? MOTS_CALCULE_DROITE : MOTS_DROITE;
  if (mots.some((m) => k.includes(m))) return 'right';
  if (t === 'date' || t === 'statut') return 'center';
  if (DEBUT_CENTRE.test(k) || MOTS_CENTRE.some((m) => k.includes(m))) return 'center';
  return 'left';
}

export function cleCellule(idFiche: string, cleChamp: string): string {
  return `${idFiche}::${cleChamp}`;
}

export function preferencesTableauVides(): PreferencesTableau {
  return { densiteGlobale: 'normal', colonnes: {}, cellules: {} };
}

/** The cell's own choice, else its column's, else the defaults (the density for the padding). */
export function resoudreStyle(
  prefs: PreferencesTableau | null | undefined,
  idFiche: string,
  champ: { cle: string; type: string },
): StyleResolu {
  const colonne = prefs?.colonnes[champ.cle];
  const cellule = prefs?.cellules[cleCellule(idFiche, champ.cle)];
  const densite: Densite = prefs?.densiteGlobale ?? 'normal';
  return {
    h: cellule?.h ?? colonne?.h ?? alignementParDefaut(champ.cle, champ.type),
    v: cellule?.v ?? colonne?.v ?? 'middle',
    pad: cellule?.pad ?? colonne?.pad ?? densite,
  };
}

/** Shown on the module's "Alignement" button. */
export function nombrePersonnalisations(prefs: PreferencesTableau | null | undefined): number {
  if (!prefs) return 0;
  return (
    Object.keys(prefs.cellules).length +
    Object.keys(prefs.colonnes).length +
    (prefs.densiteGlobale !== 'normal' ? 1 : 0)
  );
}
