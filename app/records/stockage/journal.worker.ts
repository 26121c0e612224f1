// Reads and hashes a share of the journal on a connection of its own, so that
// neither the entries nor their hashing pass through the page's thread.
// The native digest is several times quicker than the script one where it exists.
import { texteChaine, type EntreeJournal } from '../chaineJournal';
import { lireMaillons, type DemandeLecture } from './lectureJournal';

const encodeur = new TextEncoder();
const subtle: SubtleCrypto | undefined = globalThis.crypto?.subtle;

function hex(tampon: ArrayBuffer): string {
  const octets = new Uint8Array(tampon);
  let h = '';
  for (const o of octets) h += (o < 16 ? '0' : '') + o.toString(16);
  return h;
}

async function empreintesNatives(lot: readonly EntreeJournal[]): Promise<string[] | undefined> {
  if (!subtle) return undefined;
  try {
    return await Promise.all(lot.map(async (e) => hex(await subtle.digest('SHA-256', encodeur.encode(texteChaine(e))))));
  } catch {
    return undefined;
  }
}

/** The page's database as it is; one that does not exist is not created here. */
function ouvrir(nom: string): Promise<IDBDatabase> {
  return new Promise((resoudre, rejeter) => {
    const requete = indexedDB.open(nom);
    requete.onupgradeneeded = () => requete.transaction?.abort();
    requete.onsuccess = () => resoudre(requete.result);
    requete.onerror = () => rejeter(requete.error);
  });
}

self.onmessage = async (e: MessageEvent<DemandeLecture>) => {
  const { nomBase, table, debut, fin } = e.data;
  try {
    const db = await ouvrir(nomBase);
    try {
      self.postMessage({ maillons: await lireMaillons(db, table, debut, fin, empreintesNatives) });
    } finally {
      db.close();
    }
  } catch (erreur) {
    self.postMessage({ erreur: String(erreur) });
  }
};
