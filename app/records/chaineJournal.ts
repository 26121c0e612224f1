// The journal's chain rule, free of storage so that a worker can check it:
// each entry's digest over its own fields, each entry pointing at the digest
// of the one before it in journal order (horodatage, then id).
import { empreinteSha256 } from './empreinte';

export interface EntreeJournal {
  id: string;
  horodatage: string;
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
  hash_precedent: string;
  hash_courant: string;
}

export interface ResultatVerification {
  intact: boolean;
  total: number;
  /** 0-based position of the first failing entry, when not intact. */
  anomalieIndex?: number;
}

export const HASH_INITIAL = '0'.repeat(64);

const texte = (v: unknown) => (v === undefined || v === null ? '' : String(v));

/** Fields joined by "|" with nothing escaped. */
export function texteChaine(e: Pick<EntreeJournal, 'hash_precedent' | 'horodatage' | 'utilisateur' | 'action' | 'cible' | 'details'>): string {
  return [e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details].map(texte).join('|');
}

/** What the walk needs of an entry once its own digest has been checked. */
export interface Maillon {
  id: string;
  /** Null when the stored value is not a text: such an entry has no place in time order. */
  horodatage: string | null;
  hashPrecedent: unknown;
  hashCourant: unknown;
  empreinteJuste: boolean;
}

/** `empreinte`, when given, is the entry's digest already computed elsewhere (natively). */
export function maillon(e: EntreeJournal, empreinte?: string): Maillon {
  return {
    id: String(e.id),
    horodatage: typeof e.horodatage === 'string' ? e.horodatage : null,
    hashPrecedent: e.hash_precedent,
    hashCourant: e.hash_courant,
    empreinteJuste: (empreinte ?? empreinteSha256(texteChaine(e))) === e.hash_courant,
  };
}

/**
 * Journal order; an entry without a usable horodatage goes last, where the
 * check reaches it after every dated entry: it is counted and, being outside
 * the chain, flagged.
 */
export function comparerMaillons(a: Maillon, b: Maillon): number {
  if (a.horodatage !== b.horodatage) {
    if (a.horodatage === null) return 1;
    if (b.horodatage === null) return -1;
    return a.horodatage < b.horodatage ? -1 : 1;
  }
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}

const CHIFFRE_0 = 48;
const TIRET = 45;
const T = 84;
const DEUX_POINTS = 58;
const POINT = 46;
const Z = 90;

/** The decimal number written in h from debut to fin; NaN if anything there is not a digit. */
function nombreEcrit(h: string, debut: number, fin: number): number {
  let v = 0;
  for (let i = debut; i < fin; i++) {
    const c = h.charCodeAt(i) - CHIFFRE_0;
    if (c < 0 || c > 9) return NaN;
    v = v * 10 + c;
  }
  return v;
}

/**
 * A time written the one way the journal writes it, "AAAA-MM-JJTHH:MM:SS.mmmZ"
 * with each field in its range, as a number that orders as the text does; NaN
 * for any other text.
 */
function tempsOrdonne(h: string): number {
  if (h.length !== 24) return NaN;
  const c = (i: number) => h.charCodeAt(i);
  if (c(4) !== TIRET || c(7) !== TIRET || c(10) !== T || c(13) !== DEUX_POINTS || c(16) !== DEUX_POINTS || c(19) !== POINT || c(23) !== Z) return NaN;
  const mois = nombreEcrit(h, 5, 7);
  const jour = nombreEcrit(h, 8, 10);
  const heure = nombreEcrit(h, 11, 13);
  const minute = nombreEcrit(h, 14, 16);
  const seconde = nombreEcrit(h, 17, 19);
  if (!(mois >= 1 && mois <= 12 && jour >= 1 && jour <= 31 && heure <= 23 && minute <= 59 && seconde <= 59)) return NaN;
  return (((((nombreEcrit(h, 0, 4) * 12 + mois - 1) * 31 + jour - 1) * 24 + heure) * 60 + minute) * 60 + seconde) * 1000 + nombreEcrit(h, 20, 23);
}

/** Links in journal order beside their times as numbers (NaN for a time of another shape, or none). */
interface Suite {
  maillons: Maillon[];
  temps: Float64Array;
}

function tempsDe(m: Maillon): number {
  return m.horodatage === null ? NaN : tempsOrdonne(m.horodatage);
}

/**
 * The links in journal order, as sorting them with comparerMaillons would give
 * them. Times are turned into numbers and ordered by the engine's own sort of
 * numbers: a sort calling the comparison took WebKit some 140 ms for 100,000
 * entries. Any time of another shape falls back to that sort.
 */
function trierSuite(m: Maillon[]): Suite {
  const n = m.length;
  const temps = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    const t = tempsDe(m[i]);
    if (Number.isNaN(t)) {
      const tries = m.sort(comparerMaillons);
      return { maillons: tries, temps: Float64Array.from(tries, tempsDe) };
    }
    temps[i] = t;
  }
  const ordonnes = temps.slice().sort();
  // Each link's key: the rank of its time among all times, then its place in m.
  const cles = new Float64Array(n);
  for (let i = 0; i < n; i++) {
    let bas = 0;
    let haut = n;
    while (bas < haut) {
      const milieu = (bas + haut) >>> 1;
      if (ordonnes[milieu] < temps[i]) bas = milieu + 1;
      else haut = milieu;
    }
    cles[i] = bas * n + i;
  }
  cles.sort();
  const tries: Maillon[] = new Array(n);
  const rangs = new Float64Array(n);
  for (let k = 0; k < n; k++) {
    const i = cles[k] % n;
    tries[k] = m[i];
    rangs[k] = temps[i];
  }
  // Links of one same time go by id.
  for (let debut = 0; debut < n; ) {
    let fin = debut + 1;
    while (fin < n && rangs[fin] === rangs[debut]) fin++;
    if (fin - debut > 1) {
      const groupe = tries.slice(debut, fin).sort(comparerMaillons);
      for (let k = debut; k < fin; k++) tries[k] = groupe[k - debut];
    }
    debut = fin;
  }
  return { maillons: tries, temps: rangs };
}

export function trierMaillons(m: Maillon[]): Maillon[] {
  return trierSuite(m).maillons;
}

/**
 * Two lists in journal order made one, in that order. Times of the usual shape
 * decide by their numbers; equal times, and any other shape, by comparerMaillons.
 * Among equals, a's links come first: merging lists in the order they were
 * given keeps the order one stable sort of them all would give.
 */
function fusionner(a: Suite, b: Suite): Suite {
  const na = a.maillons.length;
  const nb = b.maillons.length;
  const maillons: Maillon[] = new Array(na + nb);
  const temps = new Float64Array(na + nb);
  let i = 0;
  let j = 0;
  let k = 0;
  while (i < na && j < nb) {
    const x = a.temps[i];
    const y = b.temps[j];
    if (x < y || (!(x > y) && comparerMaillons(a.maillons[i], b.maillons[j]) <= 0)) {
      temps[k] = x;
      maillons[k++] = a.maillons[i++];
    } else {
      temps[k] = y;
      maillons[k++] = b.maillons[j++];
    }
  }
  for (; i < na; i++, k++) {
    temps[k] = a.temps[i];
    maillons[k] = a.maillons[i];
  }
  for (; j < nb; j++, k++) {
    temps[k] = b.temps[j];
    maillons[k] = b.maillons[j];
  }
  return { maillons, temps };
}

/** Walks links already in journal order. */
export function parcourirChaine(m: readonly Maillon[]): ResultatVerification {
  let attendu: unknown = HASH_INITIAL;
  for (let i = 0; i < m.length; i++) {
    if (m[i].horodatage === null || m[i].hashPrecedent !== attendu || !m[i].empreinteJuste) {
      return { intact: false, total: m.length, anomalieIndex: i };
    }
    attendu = m[i].hashCourant;
  }
  return { intact: true, total: m.length };
}

/**
 * Takes entries in any order (they are read by primary key, the fast way),
 * hashes and orders each lot as it comes, and merges the lots and walks the
 * chain once all are in: sorting the whole journal at the end kept the check
 * waiting some 50 ms after its last read.
 */
export class VerificateurChaine {
  private suites: Suite[] = [];

  /** `empreintes`, when given, are the lot's digests already computed elsewhere (natively). */
  ajouter(lot: readonly EntreeJournal[], empreintes?: readonly string[]): void {
    const maillons: Maillon[] = new Array(lot.length);
    for (let i = 0; i < lot.length; i++) maillons[i] = maillon(lot[i], empreintes?.[i]);
    this.suites.push(trierSuite(maillons));
  }

  /** The links in journal order. */
  tries(): Maillon[] {
    let tour = this.suites;
    while (tour.length > 1) {
      const suivant: Suite[] = [];
      for (let i = 0; i < tour.length; i += 2) suivant.push(i + 1 < tour.length ? fusionner(tour[i], tour[i + 1]) : tour[i]);
      tour = suivant;
    }
    this.suites = tour;
    return tour[0]?.maillons ?? [];
  }

  resultat(): ResultatVerification {
    return parcourirChaine(this.tries());
  }
}
