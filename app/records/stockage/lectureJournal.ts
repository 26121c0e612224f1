// The journal read whole for its check, through IndexedDB itself: every
// range asked at once, each lot hashed as it arrives.
//
// On the page's own connection rather than in workers: WebKit serves a
// worker's IndexedDB through the page's thread and copies every result across
// threads once more, which made the check three times slower than a plain read.
// The hashing stays on the page's thread too, one WebAssembly call per lot:
// the native digest costs a task and a promise per entry, half a plain read
// again, and hashing workers cost more in messages and in competing for two
// processors than the hashing itself.
import { VerificateurChaine, texteChaine, type EntreeJournal, type Maillon } from '../chaineJournal';
import { empreintesSha256Natives } from '../empreinte';
import { empreintesLot } from '../pbkdf2/empreintesLot';
import { transactionLecture } from './lectureDirecte';
import { COUPES_DEMI_HEX, plageEntre } from './plages';

/**
 * Thirty-two ranges rather than sixteen: the last lot to arrive is hashed and
 * walked sooner, and the check took some 6 % less in WebKit.
 */
const COUPES = COUPES_DEMI_HEX;
export const NB_PLAGES = COUPES.length + 1;

/** Digests of a lot computed apart from the walk; undefined leaves them to the script digest. */
export type Empreintes = (lot: readonly EntreeJournal[]) => Promise<readonly string[] | undefined>;

/** A lot's digests in one WebAssembly call; without WebAssembly, the native digest's. */
export const empreintesEnLot: Empreintes = async (lot) => {
  const textes = lot.map(texteChaine);
  const bout = await empreintesLot(textes).catch(() => undefined);
  if (bout === undefined || bout.length !== 64 * lot.length) return empreintesSha256Natives(textes);
  return Array.from(lot, (_, i) => bout.slice(64 * i, 64 * i + 64));
};

/**
 * Links of the entries in ranges [debut, fin), in journal order. One
 * transaction, every range asked at once: the store streams the lots back
 * without a round trip between them while the ones already in are hashed.
 */
export function lireMaillons(db: IDBDatabase, nomTable: string, debut: number, fin: number, empreintes?: Empreintes): Promise<Maillon[]> {
  return transactionLecture(
    db,
    nomTable,
    (store) => {
      const verificateur = new VerificateurChaine();
      let hachage: Promise<void> = Promise.resolve();
      for (let k = debut; k < fin; k++) {
        const requete = store.getAll(plageEntre(COUPES, k));
        requete.onsuccess = () => {
          const lot = requete.result as EntreeJournal[];
          // Hashing starts at once; only the adding waits its turn.
          const calculees = empreintes?.(lot);
          hachage = hachage.then(async () => verificateur.ajouter(lot, await calculees));
        };
      }
      return () => hachage.then(() => verificateur.tries());
    },
    'Lecture du journal interrompue',
  );
}
