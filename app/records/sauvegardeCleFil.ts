// Runs the kept-key backup in a worker when the page can start one, on this thread otherwise.
import type { MessageDeCle, MessageVersCle } from './sauvegardeCle.worker';
import { morceauxSauvegardeAvecCle, type CleSauvegarde } from './sauvegardeCle';
import { nomBaseCourante } from './stockage/base';

export async function* morceauxSauvegardeCle(structure: unknown, cle: CleSauvegarde): AsyncGenerator<Uint8Array> {
  let travailleur: Worker | null = null;
  try {
    if (typeof Worker !== 'undefined') travailleur = new Worker(new URL('./sauvegardeCle.worker.ts', import.meta.url), { type: 'module' });
  } catch {
    travailleur = null;
  }
  if (!travailleur) {
    yield* morceauxSauvegardeAvecCle(structure, cle);
    return;
  }
  const t = travailleur;
  let attente: ((m: MessageDeCle) => void) | null = null;
  t.onmessage = (e: MessageEvent<MessageDeCle>) => attente?.(e.data);
  t.onerror = (e) => attente?.({ type: 'erreur', message: e.message });
  try {
    t.postMessage({ type: 'exporter', nomBase: nomBaseCourante(), structure, cle } satisfies MessageVersCle);
    for (;;) {
      const reponse = new Promise<MessageDeCle>((r) => (attente = r));
      t.postMessage({ type: 'suivant' } satisfies MessageVersCle);
      const m = await reponse;
      if (m.type === 'fin') return;
      if (m.type === 'erreur') throw new Error(m.message);
      yield m.octets;
    }
  } finally {
    t.terminate();
  }
}
