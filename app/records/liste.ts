// List rules shared by the module screen, documents, CSV and the LAN
// snapshot: search, status filter, sort, indicators' records, record label and
// status badge colour. Pure functions over descriptors and records.
import { estChampArgent } from './argent';
import type { DescripteurChamp, DescripteurModule, ValeursFiche } from './catalogue-types';
import { lireOperande } from './catalogue-regles';
import { noterProvenance } from './indicateurs';

export { fichesPourIndicateurs, valeursIndicateurs } from './indicateurs';

export type SensTri = 'asc' | 'desc';
export const FILTRE_TOUS = 'TOUS';

const NON_ASCII = /[^\x00-\x7f]/;

export function normaliserTexte(texte: string): string {
  // Most stored texts are plain ASCII: skip the costly decomposition for them.
  const decompose = NON_ASCII.test(texte) ? texte.normalize('NFD').replace(/[\u0300-\u036f]/g, '') : texte;
  return decompose.toLowerCase().trim();
}

function texteBrut(fiche: ValeursFiche): string {
  const morceaux: string[] = [];
  for (const valeur of Object.values(fiche)) {
    if (valeur !== null && valeur !== undefined) morceaux.push(String(valeur));
  }
  return normaliserTexte(morceaux.join(' '));
}

// Built once per loaded record object: typing a letter must not re-read
// every property of the records.
const texteRecherche = new WeakMap<object, string>();

export function texteRechercheFiche(fiche: ValeursFiche): string {
  let texte = texteRecherche.get(fiche);
  if (texte === undefined) {
    texte = texteBrut(fiche);
    texteRecherche.set(fiche, texte);
  }
  return texte;
}

/** Records per block of the search index. */
const BLOC = 1024;
/** Between two records' texts; no typed query holds it. */
const SEPARATEUR = '\u0001';

/**
 * Engines keep a string with one byte per character only while nothing forced
 * two: the accent removal goes through decomposed text, so nearly every block
 * came out at two bytes per character although its text is Latin-1. Decoding
 * the block's own codes gives the same text stored at one byte per character;
 * the C1 range is left out because the decoder maps it to other characters.
 */
const decodeurLatin1 = typeof TextDecoder === 'undefined' ? null : new TextDecoder('latin1');
const HORS_LATIN1_SUR = /[^\x00-\x7f\xa0-\xff]/;

function enUnOctet(texte: string): string {
  if (!decodeurLatin1 || HORS_LATIN1_SUR.test(texte)) return texte;
  const octets = new Uint8Array(texte.length);
  for (let i = 0; i < texte.length; i++) octets[i] = texte.charCodeAt(i);
  const compact = decodeurLatin1.decode(octets);
  return compact === texte ? compact : texte;
}

interface BlocRecherche {
  texte: string;
  /** Start of each record's text in `texte`, then one past the block's end. */
  debuts: Int32Array;
}

/**
 * Search texts of a whole list, kept compact: one string per block of records
 * instead of one per record, scanned with the engine's own substring search.
 * Blocks are built on demand or ahead of need in slices.
 */
export class IndexRecherche {
  private readonly blocs: BlocRecherche[] = [];

  constructor(private readonly fiches: readonly ValeursFiche[]) {}

  get complet(): boolean {
    return this.blocs.length * BLOC >= this.fiches.length;
  }

  /** Builds the next block; false when there was none left. */
  construireBloc(): boolean {
    const debut = this.blocs.length * BLOC;
    if (debut >= this.fiches.length) return false;
    const fin = Math.min(this.fiches.length, debut + BLOC);
    const textes: string[] = [];
    const debuts = new Int32Array(fin - debut + 1);
    let position = 0;
    for (let i = debut; i < fin; i++) {
      const t = texteBrut(this.fiches[i]);
      debuts[i - debut] = position;
      textes.push(t);
      position += t.length + 1;
    }
    debuts[fin - debut] = position;
    this.blocs.push({ texte: enUnOctet(textes.join(SEPARATEUR)), debuts });
    return true;
  }

  /**
   * Positions of the records whose text holds the (normalised) query, as a
   * mask over the list. With `parmi`, only those positions are looked at.
   */
  chercher(requete: string, parmi?: Uint8Array): Uint8Array {
    while (this.construireBloc());
    const masque = new Uint8Array(this.fiches.length);
    if (requete.includes(SEPARATEUR)) return masque;
    let candidats = 0;
    if (parmi) for (let i = 0; i < parmi.length; i++) candidats += parmi[i];
    // Few candidates: look at each; many: one scan of each block.
    if (parmi && candidats * 16 < this.fiches.length) {
      for (let i = 0; i < parmi.length; i++) {
        if (!parmi[i]) continue;
        const { texte, debuts } = this.blocs[(i / BLOC) | 0];
        const j = i % BLOC;
        if (texte.slice(debuts[j], debuts[j + 1] - 1).includes(requete)) masque[i] = 1;
      }
      return masque;
    }
    this.blocs.forEach(({ texte, debuts }, b) => {
      const origine = b * BLOC;
      let r = 0;
      let p = texte.indexOf(requete);
      while (p !== -1) {
        while (debuts[r + 1] <= p) r++;
        if (!parmi || parmi[origine + r]) masque[origine + r] = 1;
        p = texte.indexOf(requete, debuts[r + 1]);
      }
    });
    return masque;
  }
}

const index = new WeakMap<readonly object[], IndexRecherche>();

/** The search index of a list, one per list object. */
export function indexRecherche(fiches: readonly ValeursFiche[]): IndexRecherche {
  let i = index.get(fiches);
  if (!i) {
    i = new IndexRecherche(fiches);
    index.set(fiches, i);
  }
  return i;
}

/** Whether a list's search texts are all built: a search over it is then one scan. */
export function rechercheIndexee(fiches: readonly ValeursFiche[]): boolean {
  return index.get(fiches)?.complet === true;
}

/** Builds a list's search index in slices between other work, until done or `annule`. */
export function prechaufferRecherche(fiches: readonly ValeursFiche[], annule: () => boolean): void {
  const i = indexRecherche(fiches);
  const tranche = () => {
    if (annule()) return;
    const limite = performance.now() + 8;
    while (performance.now() < limite && i.construireBloc());
    if (!i.complet) setTimeout(tranche, 0);
  };
  setTimeout(tranche, 0);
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
  /** Positions whose text holds the query, in the searched list (`source`, or the list it was sorted from); null without a query. */
  masque: Uint8Array | null;
  resultat: T[];
}

function compter(masque: Uint8Array): number {
  let n = 0;
  for (let i = 0; i < masque.length; i++) n += masque[i];
  return n;
}

const listesEntieres = new WeakMap<readonly object[], object[]>();

/** The unfiltered list, one per source list object, so that what is derived from it can be kept too. */
function sansFiltre<T extends ValeursFiche>(source: readonly T[]): T[] {
  let liste = listesEntieres.get(source) as T[] | undefined;
  if (!liste) {
    liste = source.slice();
    listesEntieres.set(source, liste);
  }
  return liste;
}

/**
 * Same result as filtrerFiches, through the list's search index; when the
 * text only grew since the last call over the same list, only the previous
 * matches are looked at (typing "num-4", "num-49"... narrows a shrinking list).
 */
export function filtrerDepuis<T extends ValeursFiche>(
  module: DescripteurModule,
  precedent: Filtrage<T> | null,
  source: readonly T[],
  recherche: string,
  filtreStatut: string,
): Filtrage<T> {
  const requete = normaliserTexte(recherche);
  const statut = champStatut(module);
  const parStatut = statut !== undefined && filtreStatut !== FILTRE_TOUS;
  // A sorted list kept by trierMemorise is searched through the index of the
  // list it was sorted from: one index per kept copy, whatever the sort.
  const origine = origines.get(source);
  const indexee = (origine?.source ?? source) as readonly T[];
  let masque: Uint8Array | null = null;
  if (requete !== '') {
    const reutilisable =
      precedent !== null && precedent.source === source && precedent.masque !== null && requete.startsWith(precedent.requete);
    masque = indexRecherche(indexee).chercher(requete, reutilisable ? precedent.masque! : undefined);
    // A letter that narrows nothing ("n", "nu", "num"... all match) keeps the
    // very list shown: what is derived from it (count, indicators, rows) stays.
    if (reutilisable && precedent.filtreStatut === filtreStatut && compter(masque) === compter(precedent.masque!)) {
      return { source, requete, filtreStatut, masque, resultat: precedent.resultat };
    }
  }
  let resultat: T[];
  if (!masque && !parStatut) {
    resultat = sansFiltre(source);
    noterProvenance(resultat, source, null);
  } else {
    resultat = [];
    const gardees = new Int32Array(source.length);
    const positions = origine?.positions;
    for (let k = 0; k < source.length; k++) {
      if (masque && !masque[positions ? positions[k] : k]) continue;
      if (parStatut && String(source[k][statut.cle] ?? '') !== filtreStatut) continue;
      gardees[resultat.length] = k;
      resultat.push(source[k]);
    }
    noterProvenance(resultat, source, gardees.subarray(0, resultat.length));
  }
  return { source, requete, filtreStatut, masque, resultat };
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
  return ordreTri(module, fiches, colonne, sens).map((i) => fiches[i]);
}

/** Positions of the records in sorted order (stable). */
function ordreTri(module: DescripteurModule, fiches: readonly ValeursFiche[], colonne: string, sens: SensTri): number[] {
  const champ = module.champs.find((c) => c.cle === colonne);
  const facteur = sens === 'asc' ? 1 : -1;
  // Keys are read once per record and turned into numbers (texts and dates
  // by the rank of their distinct values), then indices are sorted (stable).
  let cles: number[];
  const numerique = estChampArgent(champ, 'montant') || champ?.type === 'entier' || champ?.type === 'decimal';
  if (numerique) {
    cles = fiches.map((f) => lireOperande(f[colonne]));
  } else if (champ?.type === 'date') {
    cles = rangs(fiches.map((f) => cleDate(f[colonne])), (a, b) => (a < b ? -1 : a > b ? 1 : 0));
  } else {
    cles = rangs(fiches.map((f) => String(f[colonne] ?? '')), collation.compare);
  }
  if (!numerique) {
    // Ranks are small integers: rank and position packed in one number take
    // one native sort, with no comparison called back 800,000 times.
    const n = cles.length;
    let max = 0;
    for (const c of cles) if (c > max) max = c;
    const paquets = new Float64Array(n);
    for (let i = 0; i < n; i++) paquets[i] = (sens === 'asc' ? cles[i] : max - cles[i]) * n + i;
    paquets.sort();
    return Array.from(paquets, (p) => p % n);
  }
  const comparer = (a: number, b: number) => (cles[a] - cles[b]) * facteur;
  const ordre = cles.map((_, i) => i);
  ordre.sort((a, b) => comparer(a, b) || a - b);
  return ordre;
}

/** Where a sorted list kept by trierMemorise comes from: its source and each record's position there. */
const origines = new WeakMap<readonly object[], { source: readonly object[]; positions: Int32Array }>();

const tris = new WeakMap<readonly object[], Map<string, readonly object[]>>();

/**
 * trierFiches, kept per list object and sort: a kept copy shown again, or a
 * sort flipped back, is not sorted again. The result must not be changed.
 */
export function trierMemorise<T extends ValeursFiche>(
  module: DescripteurModule,
  fiches: readonly T[],
  colonne: string | null,
  sens: SensTri,
): readonly T[] {
  if (!colonne) return fiches;
  let parTri = tris.get(fiches);
  if (!parTri) {
    parTri = new Map();
    tris.set(fiches, parTri);
  }
  const cle = `${module.id}|${colonne}|${sens}`;
  let triees = parTri.get(cle) as readonly T[] | undefined;
  if (!triees) {
    const ordre = ordreTri(module, fiches, colonne, sens);
    triees = ordre.map((i) => fiches[i]);
    parTri.set(cle, triees);
    origines.set(triees, { source: fiches, positions: Int32Array.from(ordre) });
  }
  return triees;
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
