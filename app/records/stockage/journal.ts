// Hash-chained audit journal. Order: horodatage, then id — the order of the
// horodatage index, used both to find the predecessor and to verify.
import { TABLE_JOURNAL } from '../cles';
import { empreinteSha256 } from '../empreinte';
import { maintenantIso, nouvelUuid } from '../ids';
import { base, signalerApresValidation, table } from './base';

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

/** Never at or before the predecessor's time, so that an untouched chain always verifies. */
function horodatageApres(precedent: string | undefined): string {
  const maintenant = maintenantIso();
  if (!precedent || maintenant > precedent) return maintenant;
  const ms = Date.parse(precedent);
  return Number.isFinite(ms) ? new Date(ms + 1).toISOString() : maintenant;
}

/**
 * Appends one entry. Inside the save or group delete it joins their transaction;
 * everything awaited here is Dexie's own, so that transaction stays alive.
 */
export async function ajouterJournal(utilisateur: string, action: string, cible: string, details: string): Promise<EntreeJournal> {
  const ajoutee = await base().transaction('rw', TABLE_JOURNAL, async () => {
    const journal = table<EntreeJournal>(TABLE_JOURNAL);
    const dernier = await journal.orderBy('horodatage').last();
    const entree: EntreeJournal = {
      id: nouvelUuid(),
      horodatage: horodatageApres(dernier?.horodatage),
      utilisateur: texte(utilisateur),
      action: texte(action),
      cible: texte(cible),
      details: texte(details),
      hash_precedent: dernier?.hash_courant ? String(dernier.hash_courant) : HASH_INITIAL,
      hash_courant: '',
    };
    entree.hash_courant = empreinteSha256(texteChaine(entree));
    await journal.add(entree);
    return entree;
  });
  signalerApresValidation([TABLE_JOURNAL]);
  return ajoutee;
}

export async function verifierJournal(): Promise<ResultatVerification> {
  const entrees = await table<EntreeJournal>(TABLE_JOURNAL).orderBy('horodatage').toArray();
  let attendu = HASH_INITIAL;
  for (let i = 0; i < entrees.length; i++) {
    const e = entrees[i];
    if (e.hash_precedent !== attendu || empreinteSha256(texteChaine(e)) !== e.hash_courant) {
      return { intact: false, total: entrees.length, anomalieIndex: i };
    }
    attendu = e.hash_courant;
  }
  return { intact: true, total: entrees.length };
}

/** The n entries that come last in journal order, newest first. */
export function lireJournalRecent(n = 80): Promise<EntreeJournal[]> {
  return table<EntreeJournal>(TABLE_JOURNAL).orderBy('horodatage').reverse().limit(n).toArray();
}
