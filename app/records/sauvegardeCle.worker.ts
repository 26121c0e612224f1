// Automatic backups away from the page's thread: the tables are read, the
// payload built and encrypted and the container's text made here; the page
// relays each piece to the host and asks for the next.
import { morceauxSauvegardeAvecCle, type CleSauvegarde } from './sauvegardeCle';
import { ouvrirBase } from './stockage/base';

export type MessageVersCle = { type: 'exporter'; nomBase: string; structure: unknown; cle: CleSauvegarde } | { type: 'suivant' };
export type MessageDeCle = { type: 'morceau'; octets: Uint8Array } | { type: 'fin' } | { type: 'erreur'; message: string };

let morceaux: AsyncGenerator<Uint8Array> | null = null;

self.onmessage = async (e: MessageEvent<MessageVersCle>) => {
  const m = e.data;
  if (m.type === 'exporter') {
    ouvrirBase(m.nomBase);
    morceaux = morceauxSauvegardeAvecCle(m.structure, m.cle);
    return;
  }
  if (!morceaux) return;
  try {
    const r = await morceaux.next();
    const sortie: MessageDeCle = r.done ? { type: 'fin' } : { type: 'morceau', octets: r.value };
    self.postMessage(sortie, { transfer: r.done ? [] : [r.value.buffer] });
  } catch (err) {
    self.postMessage({ type: 'erreur', message: err instanceof Error ? err.message : String(err) } satisfies MessageDeCle);
  }
};
