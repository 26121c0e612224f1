// Runs the backup decryption in a worker when the page can start one, on this
// thread otherwise (tests, engines without module workers).
import { dechiffrerTexteSauvegarde } from './chiffrement';
import type { DemandeChiffrement } from './chiffrement.worker';

/** Worker failed to start or died: distinct from a refusal, which must not be retried. */
class WorkerIndisponible extends Error {}

function dansWorker<T>(demande: DemandeChiffrement): Promise<T> {
  return new Promise((resoudre, rejeter) => {
    let worker: Worker;
    try {
      worker = new Worker(new URL('./chiffrement.worker.ts', import.meta.url), { type: 'module' });
    } catch (e) {
      rejeter(new WorkerIndisponible(String(e)));
      return;
    }
    worker.onmessage = (e: MessageEvent<{ ok: boolean; resultat?: T; message?: string }>) => {
      worker.terminate();
      if (e.data.ok) resoudre(e.data.resultat as T);
      else rejeter(new Error(e.data.message));
    };
    worker.onerror = (e) => {
      worker.terminate();
      rejeter(new WorkerIndisponible(e.message));
    };
    worker.postMessage(demande);
  });
}

async function executer<T>(demande: DemandeChiffrement, surPlace: () => Promise<T>): Promise<T> {
  if (typeof Worker !== 'undefined') {
    try {
      return await dansWorker<T>(demande);
    } catch (e) {
      if (!(e instanceof WorkerIndisponible)) throw e;
    }
  }
  return surPlace();
}

/**
 * The payload of a backup file (its text or its bytes, which the worker decodes:
 * hundreds of megabytes for a large shop); throws on any refusal.
 */
export function dechiffrerFichierSauvegarde(fichier: string | Uint8Array, phrase: string): Promise<unknown> {
  return executer({ operation: 'dechiffrer', fichier, phrase }, () => dechiffrerTexteSauvegarde(fichier, phrase));
}
