// What the journal's anchor outside the store is compared with: the chain's
// length, its head, and the store's own identifier.
import Dexie from 'dexie';
import type { EntreeJournal } from '../chaineJournal';
import { CLE_META_IDENTIFIANT_BASE, TABLE_COMPTES, TABLE_JOURNAL, TABLE_META } from '../cles';
import { nouvelUuid } from '../ids';
import { base, table } from './base';

export interface TeteJournal {
  longueur: number;
  /** hash_courant and horodatage of the last entry in journal order; empty for an empty journal. */
  hash: string;
  horodatage: string;
}

const teteDe = (longueur: number, dernier: EntreeJournal | undefined): TeteJournal => ({
  longueur,
  hash: dernier ? String(dernier.hash_courant ?? '') : '',
  horodatage: dernier ? String(dernier.horodatage ?? '') : '',
});

/** The head by a count of the whole journal: some 200 ms of a WebKit store's time at 100,000 entries. */
export async function lireTeteJournal(): Promise<TeteJournal> {
  return base().transaction('r', TABLE_JOURNAL, async () => {
    const journal = table<EntreeJournal>(TABLE_JOURNAL);
    const longueur = await journal.count();
    return teteDe(longueur, longueur > 0 ? await journal.orderBy('horodatage').last() : undefined);
  });
}

/**
 * Where the entry with this digest stands among those of its time, in journal
 * order (by id); -1 when it is not there. Inside a transaction on the journal.
 */
async function rangParmiMemes(horodatage: string, hash: string): Promise<{ rang: number; memes: number }> {
  const memes = await table<EntreeJournal>(TABLE_JOURNAL).where('horodatage').equals(horodatage).toArray();
  memes.sort((a, b) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0));
  return { rang: memes.findIndex((e) => e.hash_courant === hash), memes: memes.length };
}

/**
 * The head after the appends that followed `depuis`, from a count of the
 * entries after it alone: an append always lands after the head, so those
 * before it are the ones already counted. Undefined when `depuis` is no longer
 * there as it was; a full count then tells what the store holds.
 */
export async function teteApres(depuis: TeteJournal): Promise<TeteJournal | undefined> {
  if (depuis.longueur === 0 || !depuis.horodatage) return undefined;
  return base().transaction('r', TABLE_JOURNAL, async () => {
    const journal = table<EntreeJournal>(TABLE_JOURNAL);
    const { rang, memes } = await rangParmiMemes(depuis.horodatage, depuis.hash);
    if (rang < 0) return undefined;
    const suivantes = memes - 1 - rang + (await journal.where('horodatage').above(depuis.horodatage).count());
    return suivantes === 0 ? depuis : teteDe(depuis.longueur + suivantes, await journal.orderBy('horodatage').last());
  });
}

/** The store's identifier, made on first use: a store created anew gets another one. */
export async function identifiantBase(): Promise<string> {
  return base().transaction('rw', TABLE_META, async () => {
    const meta = table<{ cle: string; valeur: unknown }>(TABLE_META);
    const stocke = await meta.get(CLE_META_IDENTIFIANT_BASE);
    if (typeof stocke?.valeur === 'string' && stocke.valeur) return stocke.valeur;
    const id = nouvelUuid();
    await meta.put({ cle: CLE_META_IDENTIFIANT_BASE, valeur: id });
    return id;
  });
}

/** Whether the journal holds no entry, without counting them. */
export async function journalVide(): Promise<boolean> {
  return (await table(TABLE_JOURNAL).limit(1).primaryKeys()).length === 0;
}

/** Neither an account nor a journal entry: what a store erased or made anew looks like. */
export async function baseVide(): Promise<boolean> {
  const [comptes, vide] = await Promise.all([table(TABLE_COMPTES).count(), journalVide()]);
  return comptes === 0 && vide;
}

/**
 * Whether the entry anchored at position `longueur` - 1 is still there with the
 * anchored digest and exactly `longueur` - 1 entries before it. A truncation, a
 * replaced entry or a rolled-back copy of the store each fail it.
 */
export async function ancreConfirmee(longueur: number, hash: string, horodatage: string): Promise<boolean> {
  if (longueur === 0) return true;
  return base().transaction('r', TABLE_JOURNAL, async () => {
    const { rang } = await rangParmiMemes(horodatage, hash);
    if (rang < 0) return false;
    const avant = await table<EntreeJournal>(TABLE_JOURNAL).where('horodatage').below(horodatage).count();
    return avant + rang === longueur - 1;
  });
}

type Notification = () => void;
const ecouteursJournal = new Set<Notification>();

/** Called after each commit that appended to the journal, nested or not. */
export function surJournalValide(ecouteur: Notification): () => void {
  const abonnement: Notification = () => ecouteur();
  ecouteursJournal.add(abonnement);
  return () => {
    ecouteursJournal.delete(abonnement);
  };
}

/** From inside the appending transaction: the listeners hear of it once the outermost one commits. */
export function annoncerApresValidation(): void {
  if (ecouteursJournal.size === 0) return;
  const tx = Dexie.currentTransaction as unknown as { idbtrans?: IDBTransaction } | null;
  const annoncer = () => {
    for (const e of [...ecouteursJournal]) {
      try {
        e();
      } catch (erreur) {
        console.error(erreur);
      }
    }
  };
  if (tx?.idbtrans) tx.idbtrans.addEventListener('complete', annoncer, { once: true });
  else queueMicrotask(annoncer);
}
