// Derivations in Web Workers, kept between uses. Starting a worker and
// compiling its module costs about as much as a tenth of a derivation on a
// phone; a screen that knows digests are coming (the join screen) makes the
// workers ahead of time, and each derivation in flight gets a worker of its
// own, so independent digests run side by side.
import { pbkdf2Sha256, type MoteurPbkdf2 } from './moteur';
import type { CorpsDemandePbkdf2, ReponsePbkdf2 } from './pbkdf2.worker';

/** Idle workers kept for later; the ones beyond, made for a burst, are ended. */
export const TRAVAILLEURS_LIBRES_MAX = 4;

class Travailleur {
  private readonly worker: Worker;
  private readonly attentes = new Map<number, (r: ReponsePbkdf2) => void>();
  private suivant = 1;
  horsService = false;

  constructor() {
    this.worker = new Worker(new URL('./pbkdf2.worker.ts', import.meta.url), { type: 'module' });
    this.worker.onmessage = (e: MessageEvent<ReponsePbkdf2>) => {
      const resoudre = this.attentes.get(e.data.id);
      this.attentes.delete(e.data.id);
      resoudre?.(e.data);
    };
    this.worker.onerror = (e) => this.arreter(e.message || 'Le calcul en arrière-plan a échoué.');
    this.worker.onmessageerror = () => this.arreter('Réponse illisible du calcul en arrière-plan.');
  }

  demander(demande: CorpsDemandePbkdf2, transfert: Transferable[] = []): Promise<ReponsePbkdf2> {
    if (this.horsService) return Promise.resolve({ id: 0, erreur: 'Calcul en arrière-plan arrêté.' });
    const id = this.suivant++;
    return new Promise((resoudre) => {
      this.attentes.set(id, resoudre);
      this.worker.postMessage({ ...demande, id }, transfert);
    });
  }

  /** Ends the worker; whoever was waiting gets an error answer, never silence. */
  arreter(erreur = 'Calcul en arrière-plan arrêté.'): void {
    if (this.horsService) return;
    this.horsService = true;
    this.worker.terminate();
    const i = libres.indexOf(this);
    if (i >= 0) libres.splice(i, 1);
    for (const [id, resoudre] of this.attentes) resoudre({ id, erreur });
    this.attentes.clear();
  }
}

const libres: Travailleur[] = [];

function nouveau(): Travailleur | null {
  try {
    return new Travailleur();
  } catch {
    // A page whose policy forbids workers.
    return null;
  }
}

function rendre(t: Travailleur): void {
  if (!t.horsService && libres.length < TRAVAILLEURS_LIBRES_MAX) libres.push(t);
  else t.arreter();
}

/**
 * Makes `travailleurs` workers (at most TRAVAILLEURS_LIBRES_MAX) ready for
 * derivations: started, module compiled and warmed. Resolves once they are,
 * with the engine each one chose (none for a worker that failed); never
 * rejects. A page without workers has nothing to prepare.
 */
export async function prechaufferPbkdf2(travailleurs = 1): Promise<MoteurPbkdf2[]> {
  if (typeof Worker === 'undefined') return [];
  const voulus = Math.min(Math.max(1, travailleurs), TRAVAILLEURS_LIBRES_MAX);
  while (libres.length < voulus) {
    const t = nouveau();
    if (!t) break;
    libres.push(t);
  }
  const reponses = await Promise.all(libres.slice(0, voulus).map((t) => t.demander({ type: 'prechauffer' })));
  return reponses.flatMap((r) => (r.moteur ? [r.moteur] : []));
}

/**
 * The same derivation as pbkdf2Sha256, off the page's thread when the browser
 * has workers; where a worker cannot run, on this thread rather than not at all.
 */
export async function pbkdf2Sha256EnArrierePlan(secret: Uint8Array, sel: Uint8Array, iterations: number, octets: number): Promise<Uint8Array> {
  const t = typeof Worker === 'undefined' ? null : (libres.pop() ?? nouveau());
  if (t) {
    // Copies, handed over: the caller's buffers stay as they were.
    const copie = secret.slice();
    const reponse = await t.demander({ type: 'deriver', secret: copie, sel: sel.slice(), iterations, octets }, [copie.buffer]);
    if (reponse.octets) {
      rendre(t);
      return reponse.octets;
    }
    t.arreter();
  }
  return pbkdf2Sha256(secret, sel, iterations, octets);
}
