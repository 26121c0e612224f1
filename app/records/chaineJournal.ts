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
 * hashes them as they come, and walks the chain once all are in.
 */
export class VerificateurChaine {
  private readonly maillons: Maillon[] = [];

  /** `empreintes`, when given, are the lot's digests already computed elsewhere (natively). */
  ajouter(lot: readonly EntreeJournal[], empreintes?: readonly string[]): void {
    for (let i = 0; i < lot.length; i++) this.maillons.push(maillon(lot[i], empreintes?.[i]));
  }

  /** The links in journal order. */
  tries(): Maillon[] {
    return this.maillons.sort(comparerMaillons);
  }

  resultat(): ResultatVerification {
    return parcourirChaine(this.tries());
  }
}
