// Whole-table and newest-records reads through IndexedDB itself, in one
// read-only transaction each: the screens' kept copies and the cash book's
// sums read tables this way.
import type { FicheModule } from '../catalogue-types';
import { base } from './base';
import { COUPES_HEX, plageEntre } from './plages';

/**
 * The n records created last, newest first: a first screenful before the
 * whole table is read. Three requests whatever n: a key cursor steps back to
 * the n-th newest creation time, then one read takes everything from there. A
 * cursor over the records themselves cost a round trip to the store per
 * record, each one queued in WebKit behind whatever else the store was doing
 * (counting a long journal at start-up): a second and more for 60 records.
 */
export async function lireFichesRecentes(nomTable: string, n: number): Promise<FicheModule[]> {
  if (n <= 0) return [];
  return lectureDirecte(nomTable, (store) => {
    const index = store.index('cree_le');
    let fiches: FicheModule[] = [];
    const toutLire = (depuis: IDBValidKey | null) => {
      const requete = index.getAll(depuis === null ? null : IDBKeyRange.lowerBound(depuis));
      // Ascending by creation time, then by id: reversed, the order of a cursor going back.
      requete.onsuccess = () => {
        fiches = (requete.result as FicheModule[]).reverse().slice(0, n);
      };
    };
    const curseur = index.openKeyCursor(null, 'prev');
    let pas = 0;
    curseur.onsuccess = () => {
      const c = curseur.result;
      if (!c) return toutLire(null);
      if (pas++ === 0 && n > 1) return c.advance(n - 1);
      toutLire(c.key);
    };
    return () => fiches;
  });
}

/**
 * One read-only transaction on a table of an open database: `demander` makes
 * its requests and gives what to resolve with once the transaction is
 * complete (a promise is waited for). A handler that throws aborts it, and the
 * promise rejects.
 */
export function transactionLecture<T>(
  idb: IDBDatabase,
  nomTable: string,
  demander: (store: IDBObjectStore) => () => T | Promise<T>,
  interruption = 'Lecture interrompue',
): Promise<T> {
  return new Promise((resoudre, rejeter) => {
    let tx: IDBTransaction;
    try {
      tx = idb.transaction(nomTable, 'readonly');
    } catch (erreur) {
      rejeter(erreur);
      return;
    }
    const resultat = demander(tx.objectStore(nomTable));
    tx.oncomplete = () => resoudre(resultat());
    tx.onabort = () => rejeter(tx.error ?? new Error(interruption));
  });
}

/** The same on the store's own database, opened first if need be. */
async function lectureDirecte<T>(nomTable: string, demander: (store: IDBObjectStore) => () => T): Promise<T> {
  const db = base();
  if (!db.isOpen()) await db.open();
  return transactionLecture(db.backendDB(), nomTable, demander);
}

/**
 * Every record of the table, in ranges of primary keys all asked at once in
 * one transaction: in WebKit a read by lots of a few thousand pays a round
 * trip each, and one read of everything delivers it in one long task. Each
 * range's records go through `traiter` as they arrive, in a task of their own;
 * the results come back in key order. Sixteen ranges: the journal's thirty-two
 * made a module's whole list slower in WebKit (about 720 → 850 ms).
 */
export async function lireToutesFiches<T = FicheModule[]>(
  nomTable: string,
  traiter: (lot: FicheModule[]) => T = (lot) => lot as T,
): Promise<T[]> {
  return lectureDirecte(nomTable, (store) => {
    const lots: T[] = [];
    for (let k = 0; k <= COUPES_HEX.length; k++) {
      const requete = store.getAll(plageEntre(COUPES_HEX, k));
      requete.onsuccess = () => {
        lots[k] = traiter(requete.result as FicheModule[]);
      };
    }
    return () => lots;
  });
}

