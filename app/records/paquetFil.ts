// Runs the reading of a sync package in a worker when the page can start one,
// on this thread otherwise (tests, engines without module workers).
import type { MessageDuLecteurPaquet, MessageVersLecteurPaquet } from './paquet.worker';
import { lotsPaquet, verifierPaquet, type ApercuPaquet, type LotPaquet } from './paquetLecture';

export interface PaquetOuvert extends ApercuPaquet {
  /** The records in lots; the next lot is read while the page merges this one. */
  lots: AsyncGenerator<LotPaquet>;
  /** Ends the reading, whether or not every lot was taken. */
  fermer(): void;
}

function demarrer(): Worker | null {
  if (typeof Worker === 'undefined') return null;
  try {
    return new Worker(new URL('./paquet.worker.ts', import.meta.url), { type: 'module' });
  } catch {
    return null;
  }
}

/**
 * Checks the whole package file, then gives its tombstones and its records in
 * lots. Throws, having changed nothing, when the file is not a sound package.
 */
function surCeFil(fichier: Blob, surLecture: (lus: number, total: number) => void): Promise<PaquetOuvert> {
  return verifierPaquet(fichier, surLecture).then((apercu) => ({ ...apercu, lots: lotsPaquet(fichier), fermer: () => undefined }));
}

export async function ouvrirPaquetFichier(fichier: Blob, surLecture: (lus: number, total: number) => void = () => undefined): Promise<PaquetOuvert> {
  const w = demarrer();
  if (!w) return surCeFil(fichier, surLecture);
  const travailleur = w;
  let demarre = false;
  let attente: ((m: MessageDuLecteurPaquet | null) => void) | null = null;
  travailleur.onmessage = (e: MessageEvent<MessageDuLecteurPaquet>) => {
    demarre = true;
    if (e.data.type === 'lecture') surLecture(e.data.lus, e.data.total);
    else attente?.(e.data);
  };
  // A worker that cannot even start leaves the reading to this thread.
  travailleur.onerror = (e) => attente?.(demarre ? { type: 'erreur', message: e.message || 'Lecture du paquet interrompue.' } : null);
  const demander = (m: MessageVersLecteurPaquet) => {
    const reponse = new Promise<MessageDuLecteurPaquet | null>((resoudre) => (attente = resoudre));
    travailleur.postMessage(m);
    return reponse;
  };
  const premiere = await demander({ type: 'verifier', fichier });
  if (premiere === null) {
    travailleur.terminate();
    return surCeFil(fichier, surLecture);
  }
  if (premiere.type !== 'apercu') {
    travailleur.terminate();
    throw new Error(premiere.type === 'erreur' ? premiere.message : 'Réponse inattendue.');
  }
  async function* lots(): AsyncGenerator<LotPaquet> {
    try {
      let suivant = demander({ type: 'suivant' });
      for (;;) {
        const m = await suivant;
        if (m?.type === 'fin') return;
        if (m?.type !== 'lot') throw new Error(m?.type === 'erreur' ? m.message : 'Lecture du paquet interrompue.');
        suivant = demander({ type: 'suivant' });
        yield m.lot;
      }
    } finally {
      travailleur.terminate();
    }
  }
  return { ...premiere.apercu, lots: lots(), fermer: () => travailleur.terminate() };
}
