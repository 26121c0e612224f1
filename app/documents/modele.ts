// Record and list documents built from a module's records, the organisation
// profile and the module's table preferences.
import {
  dateDuJour,
  estChampArgent,
  formaterMontant,
  lireOperande,
  type DescripteurChamp,
  type DescripteurModule,
  type ProfilOrganisation,
} from '../records';
import { ID_ENTETE, resoudreStyle } from './alignement';
import { FORMATS_A4 } from './formats';
import type { FicheDocument, ModeleDocument, Orientation, PreferencesTableau, StructureDocument, StyleCellule } from './types';

export interface ContexteDocument {
  module: DescripteurModule;
  profil: ProfilOrganisation;
  /** The module's table preferences; list documents follow them. */
  tableau?: PreferencesTableau;
  maintenant?: Date;
}

export const VIDE = '—';

export function structureDocument(profil: ProfilOrganisation): StructureDocument {
  return {
    nomOrganisme: profil.nomOrganisme,
    niveaux: [...(profil.niveaux ?? [])],
    mentionsDroite: profil.mentionsDroite,
    villeSignature: profil.villeSignature,
    signataireTitre: profil.signataireTitre,
    signataireNom: profil.signataireNom,
    signataireFonction: profil.signataireFonction,
    afficherLogo: profil.afficherLogo,
    logoDataUrl: profil.logoDataUrl,
    apposerSignature: profil.apposerSignature,
    signatureDataUrl: profil.signatureDataUrl,
    apposerCachet: profil.apposerCachet,
    cachetDataUrl: profil.cachetDataUrl,
  };
}

function texte(valeur: unknown): string {
  return valeur === undefined || valeur === null ? '' : String(valeur);
}

/** Amount-like values in the amount format, the rest as text. */
function texteCellule(champ: DescripteurChamp | undefined, valeur: unknown, devise: string): string {
  return estChampArgent(champ, 'montant') ? formaterMontant(valeur, devise) : texte(valeur);
}

/** The first list column's value, else the first 8 characters of the id. */
export function referenceFiche(module: DescripteurModule, fiche: FicheDocument): string {
  const premiere = module.colonnes[0];
  const valeur = premiere ? texte(fiche[premiere]).trim() : '';
  return valeur || texte(fiche.id).slice(0, 8);
}

const GAUCHE: StyleCellule = { h: 'left' };

/** One record, field by field, with fixed left alignment and widths. */
export function construireDocumentFiche(
  contexte: ContexteDocument,
  fiche: FicheDocument,
  titre: string,
  orientation: Orientation,
): ModeleDocument {
  const { module, profil } = contexte;
  const paires = module.champs.map((champ): [string, string] => {
    const valeur = estChampArgent(champ, 'montant')
      ? formaterMontant(fiche[champ.cle], profil.devise)
      : texte(fiche[champ.cle]).trim();
    return [champ.libelle, valeur || VIDE];
  });
  let entetes: string[];
  let lignes: string[][];
  let largeursColonnes: number[];
  if (orientation === 'landscape') {
    const moitie = Math.ceil(paires.length / 2);
    entetes = ['Rubrique', 'Information', 'Rubrique', 'Information'];
    lignes = paires.slice(0, moitie).map((paire, i) => [...paire, ...(paires[i + moitie] ?? ['', ''])]);
    largeursColonnes = [19, 31, 19, 31];
  } else {
    entetes = ['Rubrique', 'Information enregistrée'];
    lignes = paires.map((paire) => [...paire]);
    largeursColonnes = [34, 66];
  }
  return {
    titre,
    reference: referenceFiche(module, fiche),
    dateDocument: dateDuJour(contexte.maintenant),
    structure: structureDocument(profil),
    entetes,
    lignes,
    alignements: entetes.map(() => 'left'),
    alignementsEntetes: entetes.map(() => ({ ...GAUCHE })),
    alignementsCellules: lignes.map(() => entetes.map(() => ({ ...GAUCHE }))),
    densiteTableau: 'normal',
    largeursColonnes,
    signable: true,
    orientation,
  };
}

/** The list columns, topped up in landscape with further non-textarea fields, cut to the format's maximum. */
export function colonnesListe(module: DescripteurModule, orientation: Orientation): string[] {
  const max = FORMATS_A4[orientation].maxColonnes;
  const colonnes = [...module.colonnes];
  if (orientation === 'landscape') {
    for (const champ of module.champs) {
      if (colonnes.length >= max) break;
      if (champ.type !== 'textarea' && !colonnes.includes(champ.cle)) colonnes.push(champ.cle);
    }
  }
  return colonnes.slice(0, max);
}

/** A table of records with their resolved styles and, for amounts, a totals row. */
export function construireDocumentListe(
  contexte: ContexteDocument,
  fiches: readonly FicheDocument[],
  titre: string,
  orientation: Orientation,
): ModeleDocument {
  const { module, profil, tableau } = contexte;
  const champs = colonnesListe(module, orientation).map(
    (cle) => module.champs.find((c) => c.cle === cle) ?? { cle, libelle: cle, type: 'texte' as const },
  );
  const alignementsEntetes = champs.map((champ) => resoudreStyle(tableau, ID_ENTETE, champ));
  const argent = champs.map((champ) => estChampArgent(champ, 'montant'));
  const modele: ModeleDocument = {
    titre,
    dateDocument: dateDuJour(contexte.maintenant),
    structure: structureDocument(profil),
    entetes: champs.map((c) => c.libelle),
    lignes: fiches.map((fiche) => champs.map((champ) => texteCellule(champ, fiche[champ.cle], profil.devise))),
    alignements: alignementsEntetes.map((s) => s.h),
    alignementsEntetes,
    alignementsCellules: fiches.map((fiche) => champs.map((champ) => resoudreStyle(tableau, texte(fiche.id), champ))),
    densiteTableau: tableau?.densiteGlobale ?? 'normal',
    signable: true,
    orientation,
  };
  if (fiches.length === 1) modele.reference = referenceFiche(module, fiches[0]);
  if (fiches.length >= 2 && argent.some(Boolean)) {
    modele.ligneTotaux = champs.map((champ, i) => {
      // The label wins the first cell even over an amount column.
      if (i === 0) return `TOTAL (${fiches.length})`;
      if (!argent[i]) return '';
      return formaterMontant(fiches.reduce((somme, f) => somme + lireOperande(f[champ.cle]), 0), profil.devise);
    });
  }
  return modele;
}

/** A single record under kind `fiche` gets the record document; anything else is a list. */
export function construireDocument(
  contexte: ContexteDocument,
  fiches: readonly FicheDocument[],
  titre: string,
  orientation: Orientation,
  type: 'fiche' | 'liste',
): ModeleDocument {
  if (type === 'fiche' && fiches.length === 1) return construireDocumentFiche(contexte, fiches[0], titre, orientation);
  return construireDocumentListe(contexte, fiches, titre, orientation);
}
