// List rules shared by the module screen, documents, CSV and the LAN
// snapshot: search, status filter, sort, indicators' records, record label and
// status badge colour. Pure functions over descriptors and records.
import { estChampArgent } from './argent';
import type { DescripteurChamp, DescripteurModule, ValeursFiche } from './catalogue-types';
import { lireOperande } from './catalogue-regles';

export type SensTri = 'asc' | 'desc';
export const FILTRE_TOUS = 'TOUS';

const NON_ASCII = /[^\x00-\x7f]/;

export function normaliserTexte(texte: string): string {
  // Most stored texts are plain ASCII: skip the costly decomposition for them.
  const decompose = NON_ASCII.test(texte) ? texte.normalize('NFD').replace(/[\u0300-\u036f]/g, '') : texte;
  return decompose.toLowerCase().trim();
}

// Built once per loaded record object: typing a letter must not re-read
// every property of 50 000 records.
const texteRecherche = new WeakMap<object, string>();

export function texteRechercheFiche(fiche: ValeursFiche): string {
  let texte = texteRecherche.get(fiche);
  if (texte === undefined) {
    const morceaux: string[] = [];
    for (const valeur of Object.values(fiche)) {
      if (valeur !== null && valeur !== undefined) morceaux.push(String(valeur));
    }
    texte = normaliserTexte(morceaux.join(' '));
    texteRecherche.set(fiche, texte);
  }
  return texte;
}

export function champStatut(module: DescripteurModule): DescripteurChamp | undefined {
  return module.champs.find((c) => c.type === 'statut');
}

export function filtrerFiches<T extends ValeursFiche>(
  module: DescripteurModule,
  fiches: readonly T[],
  recherche: string,
  filtreStatut: string,
): T[] {
  const requete = normaliserTexte(recherche);
  const statut = champStatut(module);
  const filtrer = statut !== undefined && filtreStatut !== FILTRE_TOUS;
  if (!filtrer && requete === '') return fiches.slice();
  return fiches.filter((f) => {
    if (filtrer && String(f[statut.cle] ?? '') !== filtreStatut) return false;
    return requete === '' || texteRechercheFiche(f).includes(requete);
  });
}

export interface Filtrage<T> {
  source: readonly T[];
  requete: string;
  filtreStatut: string;
  resultat: T[];
}

/**
 * Same result as filtrerFiches; when the text only grew since the last call
 * over the same list and filter, only the previous matches are scanned
 * (typing "num-4", "num-49"... narrows a shrinking list).
 */
export function filtrerDepuis<T extends ValeursFiche>(
  module: DescripteurModule,
  precedent: Filtrage<T> | null,
  source: readonly T[],
  recherche: string,
  filtreStatut: string,
): Filtrage<T> {
  const requete = normaliserTexte(recherche);
  const reutilisable =
    precedent !== null &&
    precedent.source === source &&
    precedent.filtreStatut === filtreStatut &&
    precedent.requete !== '' &&
    requete.startsWith(precedent.requete);
  const base = reutilisable ? precedent.resultat : source;
  return { source, requete, filtreStatut, resultat: filtrerFiches(module, base, requete, reutilisable ? FILTRE_TOUS : filtreStatut) };
}

const collation = new Intl.Collator('fr');

/** Rank of each text among the distinct texts; equal-comparing texts share a rank. */
function rangs(textes: string[], comparer: (a: string, b: string) => number): number[] {
  const distincts = [...new Set(textes)].sort(comparer);
  const rang = new Map<string, number>();
  distincts.forEach((d, i) => {
    const precedent = i > 0 ? distincts[i - 1] : undefined;
    rang.set(d, precedent !== undefined && comparer(precedent, d) === 0 ? rang.get(precedent)! : i);
  });
  return textes.map((t) => rang.get(t)!);
}

function cleDate(valeur: unknown): string {
  const t = String(valeur ?? '');
  const m = /^(\d{2})\/(\d{2})\/(\d{4})$/.exec(t);
  return m ? `${m[3]}-${m[2]}-${m[1]}` : t;
}

export function trierFiches<T extends ValeursFiche>(
  module: DescripteurModule,
  fiches: readonly T[],
  colonne: string | null,
  sens: SensTri,
): T[] {
  if (!colonne) return fiches.slice();
  const champ = module.champs.find((c) => c.cle === colonne);
  const facteur = sens === 'asc' ? 1 : -1;
  // Keys are read once per record and turned into numbers (texts and dates
  // by the rank of their distinct values), then indices are sorted (stable).
  let cles: number[];
  if (estChampArgent(champ, 'montant') || champ?.type === 'entier' || champ?.type === 'decimal') {
    cles = fiches.map((f) => lireOperande(f[colonne]));
  } else if (champ?.type === 'date') {
    cles = rangs(fiches.map((f) => cleDate(f[colonne])), (a, b) => (a < b ? -1 : a > b ? 1 : 0));
  } else {
    cles = rangs(fiches.map((f) => String(f[colonne] ?? '')), collation.compare);
  }
  const comparer = (a: number, b: number) => (cles[a] - cles[b]) * facteur;
  const ordre = cles.map((_, i) => i);
  ordre.sort((a, b) => comparer(a, b) || a - b);
  return ordre.map((i) => fiches[i]);
}

/** Records the indicators see: the real ones, or the samples when nothing else is listed. */
export function fichesPourIndicateurs<T extends ValeursFiche>(filtrees: readonly T[]): readonly T[] {
  const reelles = filtrees.filter((f) => f.est_exemple !== true);
  return reelles.length > 0 || filtrees.length === 0 ? reelles : filtrees;
}

export type CouleurBadge = 'vert' | 'orange' | 'rouge' | 'gris' | 'bleu';

export function couleurBadge(statut: string): CouleurBadge {
  const t = statut.toLowerCase();
  if (/pay|valid|term|actif|service|confirm/.test(t)) return 'vert';
  if (/attent|cours|bas|planif|garage|suivi/.test(t)) return 'orange';
  if (/annul|rejet|retard|suspend/.test(t)) return 'rouge';
  if (t.includes('archiv')) return 'gris';
  return 'bleu';
}

const CLES_LIBELLE = [
  'numero_evenement', 'numero_contrat', 'immatriculation', 'nom_complet', 'designation', 'libelle',
  'numero_dossier', 'code_client', 'code_produit', 'reference_article', 'numero',
];

export function libelleFiche(module: DescripteurModule, fiche: ValeursFiche): string {
  for (const cle of CLES_LIBELLE) {
    const v = String(fiche[cle] ?? '').trim();
    if (v) return v;
  }
  for (const champ of module.champs) {
    if (/^(numero|reference|code)/.test(champ.cle)) {
      const v = String(fiche[champ.cle] ?? '').trim();
      if (v) return v;
    }
  }
  return String(fiche.id ?? '');
}
