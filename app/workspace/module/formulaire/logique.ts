// Record form rules without UI: defaults and drafts, visibility, save checks,
// and the copies a reference field makes from the record it names.
import type { DescripteurChamp, DescripteurModule, FicheModule, ValeursFiche } from '../../../records';
import { analyserDate, appliquerCalculs, cleBrouillon, valeursInitiales } from '../../../records';

export const MESSAGES_FORMULAIRE = {
  creationRefusee: "Rôle Lecteur : la création d'enregistrements n'est pas autorisée.",
  modificationRefusee: "Rôle Lecteur : la modification n'est pas autorisée.",
  enregistrementRefuse: 'Rôle Lecteur : enregistrement refusé (lecture seule).',
  creationRapideRefusee: 'Rôle Lecteur : création refusée.',
  obligatoire: (libelle: string) => `Le champ « ${libelle} » est obligatoire.`,
  negatif: (libelle: string) => `Le champ « ${libelle} » ne peut pas être négatif.`,
  nonApplique: 'Enregistrement non appliqué.',
  cree: 'Enregistrement créé avec succès.',
  modifie: 'Modifications enregistrées.',
} as const;

function stockage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function lireBrouillon(moduleId: string, modeFormation: boolean): ValeursFiche {
  try {
    const brut = stockage()?.getItem(cleBrouillon(moduleId, modeFormation));
    const valeur: unknown = brut ? JSON.parse(brut) : null;
    return valeur && typeof valeur === 'object' && !Array.isArray(valeur) ? (valeur as ValeursFiche) : {};
  } catch {
    return {};
  }
}

export function ecrireBrouillon(moduleId: string, modeFormation: boolean, valeurs: ValeursFiche): void {
  try {
    stockage()?.setItem(cleBrouillon(moduleId, modeFormation), JSON.stringify(valeurs));
  } catch {
    // A full or disabled storage only loses the draft.
  }
}

export function effacerBrouillon(moduleId: string, modeFormation: boolean): void {
  try {
    stockage()?.removeItem(cleBrouillon(moduleId, modeFormation));
  } catch {
    // see ecrireBrouillon
  }
}

const estVide = (v: unknown) => v === undefined || v === null || String(v).trim() === '';

/** Defaults of a new record with a draft laid over them where the draft holds a value. */
export function valeursNouvelleFiche(module: DescripteurModule, brouillon: ValeursFiche, maintenant = new Date()): ValeursFiche {
  const valeurs = valeursInitiales(module, maintenant);
  for (const [cle, v] of Object.entries(brouillon)) {
    if (!estVide(v)) valeurs[cle] = v;
  }
  return valeurs;
}

export function valeursEdition(module: DescripteurModule, fiche: FicheModule): ValeursFiche {
  const valeurs: ValeursFiche = {};
  for (const champ of module.champs) valeurs[champ.cle] = fiche[champ.cle] ?? '';
  valeurs.id = fiche.id;
  return valeurs;
}

export function champVisible(champ: DescripteurChamp, valeurs: ValeursFiche): boolean {
  if (!champ.afficheSi) return true;
  try {
    return champ.afficheSi(valeurs) !== false;
  } catch {
    return true;
  }
}

export function champsVisibles(module: DescripteurModule, valeurs: ValeursFiche): DescripteurChamp[] {
  return module.champs.filter((c) => champVisible(c, valeurs));
}

export function valeursCalculees(module: DescripteurModule, valeurs: ValeursFiche): ValeursFiche {
  return appliquerCalculs(module, valeurs);
}

/** First error per visible field, in field order. */
export function verifierSaisie(module: DescripteurModule, calculees: ValeursFiche): Record<string, string> {
  const erreurs: Record<string, string> = {};
  for (const champ of module.champs) {
    if (!champVisible(champ, calculees)) continue;
    const v = calculees[champ.cle];
    if (champ.obligatoire && estVide(v)) {
      erreurs[champ.cle] = MESSAGES_FORMULAIRE.obligatoire(champ.libelle);
    } else if (champ.type === 'date' && !estVide(v)) {
      const r = analyserDate(String(v));
      if (!r.valide) erreurs[champ.cle] = r.erreur ?? '';
    } else if ((champ.type === 'entier' || champ.type === 'montant') && !estVide(v) && Number(v) < 0) {
      erreurs[champ.cle] = MESSAGES_FORMULAIRE.negatif(champ.libelle);
    }
  }
  return erreurs;
}

/** The record handed to the write operation; editing a sample turns it into a real record. */
export function construireFiche(calculees: ValeursFiche, idEdite: string | null): ValeursFiche {
  const fiche: ValeursFiche = { ...calculees, est_exemple: false };
  if (idEdite) fiche.id = idEdite;
  else delete fiche.id;
  return fiche;
}

/** Values copied from a referenced record when a reference field names it. */
export function copiesDepuisReference(source: ValeursFiche, champsCible: readonly DescripteurChamp[]): ValeursFiche {
  const cles = new Set(champsCible.map((c) => c.cle));
  const copies: ValeursFiche = {};
  const nombre = (v: unknown) => {
    const n = Number(v);
    return Number.isFinite(n) ? n : '';
  };
  if (cles.has('prix_unitaire') && source.prix_unitaire !== undefined) copies.prix_unitaire = nombre(source.prix_unitaire);
  if (cles.has('chauffeur_nom') && source.chauffeur_nom !== undefined) copies.chauffeur_nom = source.chauffeur_nom;
  if (cles.has('montant_attendu') && source.versement_attendu !== undefined) copies.montant_attendu = nombre(source.versement_attendu);
  return copies;
}
