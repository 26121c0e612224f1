// Sync packages read away from the page's thread: the file is checked whole
// here, then its records go to the page a lot at a time, where the store is
// merged on the page's own connection (WebKit serves a worker's store through
// the page's thread anyway, copying every result across).
import { lotsPaquet, verifierPaquet, type ApercuPaquet, type LotPaquet } from './paquetLecture';

export type MessageVersLecteurPaquet = { type: 'verifier'; fichier: Blob } | { type: 'suivant' };

export type MessageDuLecteurPaquet =
  | { type: 'lecture'; lus: number; total: number }
  | { type: 'apercu'; apercu: ApercuPaquet }
  | { type: 'lot'; lot: LotPaquet }
  | { type: 'fin' }
  | { type: 'erreur'; message: string };

const poster = (m: MessageDuLecteurPaquet) => self.postMessage(m);

let fichier: Blob | null = null;
let lots: AsyncGenerator<LotPaquet> | null = null;

self.onmessage = async (evenement: MessageEvent<MessageVersLecteurPaquet>) => {
  const m = evenement.data;
  try {
    if (m.type === 'verifier') {
      fichier = m.fichier;
      let dernier = 0;
      const apercu = await verifierPaquet(fichier, (lus, total) => {
        // A few dozen progress messages, not one per slice of a small file.
        if (lus === total || lus - dernier >= total / 50) {
          dernier = lus;
          poster({ type: 'lecture', lus, total });
        }
      });
      poster({ type: 'apercu', apercu });
      return;
    }
    if (!fichier) return;
    lots ??= lotsPaquet(fichier);
    const r = await lots.next();
    poster(r.done ? { type: 'fin' } : { type: 'lot', lot: r.value });
  } catch (e) {
    poster({ type: 'erreur', message: e instanceof Error ? e.message : String(e) });
  }
};
