// The journal read whole for its check, through IndexedDB itself: every
// range asked at once, each lot hashed as it arrives.
//
// On the page's own connection rather than in workers: WebKit serves a
// worker's IndexedDB through the page's thread and copies every result across
// threads once more, which made the check three times slower than a plain read.
// The hashing, though, goes to a worker: even the native digest costs the
// calling thread a task and a promise per entry, half a plain read again.
import { VerificateurChaine, texteChaine, type EntreeJournal, type Maillon } from '../chaineJournal';
import { empreintesSha256Natives } from '../empreinte';
import { transactionLecture } from './lectureDirecte';
import { COUPES_DEMI_HEX, plageEntre } from './plages';

/**
 * Thirty-two ranges rather than sixteen: the last lot to arrive is hashed and
 * walked sooner, and the check took some 6 % less in WebKit.
 */
const COUPES = COUPES_DEMI_HEX;
export const NB_PLAGES = COUPES.length + 1;

/** Digests of a lot computed elsewhere (natively); undefined leaves them to the script digest. */
export type Empreintes = (lot: readonly EntreeJournal[]) => Promise<readonly string[] | undefined>;

export const empreintesNatives: Empreintes = (lot) => empreintesSha256Natives(lot.map(texteChaine));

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

/** Hashes in a worker; one that fails leaves the lots to the native digest here. */
export function empreintesEnTravailleur(): { empreintes: Empreintes; fermer(): void } {
  let w: Worker | null = null;
  try {
    w = new Worker(new URL('./journal.worker.ts', import.meta.url), { type: 'module' });
  } catch {
    return { empreintes: empreintesNatives, fermer: () => undefined };
  }
  const travailleur = w;
  const attentes = new Map<number, (empreintes: string | undefined) => void>();
  let numero = 0;
  let enPanne = false;
  const panne = () => {
    enPanne = true;
    for (const suite of attentes.values()) suite(undefined);
    attentes.clear();
  };
  travailleur.onmessage = (e: MessageEvent<{ numero: number; empreintes: string }>) => {
    attentes.get(e.data.numero)?.(e.data.empreintes);
    attentes.delete(e.data.numero);
  };
  travailleur.onerror = panne;
  const empreintes: Empreintes = async (lot) => {
    if (enPanne) return empreintesNatives(lot);
    const textes = lot.map(texteChaine);
    const longueurs = Int32Array.from(textes, (t) => t.length);
    const n = ++numero;
    const recues = await new Promise<string | undefined>((suite) => {
      attentes.set(n, suite);
      travailleur.postMessage({ numero: n, texte: textes.join(''), longueurs }, [longueurs.buffer]);
    });
    if (recues === undefined || recues.length !== 64 * lot.length) return empreintesNatives(lot);
    return Array.from(lot, (_, i) => recues.slice(64 * i, 64 * i + 64));
  };
  return { empreintes, fermer: () => travailleur.terminate() };
}

/**
 * Lots handed in turn to a few such workers: one alone fell behind the reads,
 * and the check waited for the last lots' digests after the last read.
 */
export function empreintesEnTravailleurs(nombre: number): { empreintes: Empreintes; fermer(): void } {
  const travailleurs = Array.from({ length: Math.max(1, nombre) }, empreintesEnTravailleur);
  let tour = 0;
  return {
    empreintes: (lot) => travailleurs[tour++ % travailleurs.length].empreintes(lot),
    fermer: () => travailleurs.forEach((t) => t.fermer()),
  };
}
