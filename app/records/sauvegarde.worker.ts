// The backup export away from the page's thread: reading the tables, building
// and encrypting the payload and writing the container's text all happen here;
// the page only relays each piece to the file save, asking for the next one
// when the last has been written.
import { morceauxFichierSauvegarde, type ProgressionSauvegarde } from './sauvegardeFlux';
import { ouvrirBase } from './stockage/base';

export type MessageVersTravailleur = { type: 'exporter'; nomBase: string; structure: unknown; phrase: string } | { type: 'suivant' };

export type MessageDuTravailleur =
  | { type: 'progression'; progression: ProgressionSauvegarde }
  | { type: 'morceau'; octets: Uint8Array }
  | { type: 'fin' }
  | { type: 'erreur'; message: string };

const poster = (m: MessageDuTravailleur, transfert: Transferable[] = []) => self.postMessage(m, { transfer: transfert });

let morceaux: AsyncGenerator<Uint8Array> | null = null;

self.onmessage = async (evenement: MessageEvent<MessageVersTravailleur>) => {
  const m = evenement.data;
  if (m.type === 'exporter') {
    ouvrirBase(m.nomBase);
    morceaux = morceauxFichierSauvegarde(m.structure, m.phrase, (progression) => poster({ type: 'progression', progression }));
    return;
  }
  if (!morceaux) return;
  try {
    const r = await morceaux.next();
    if (r.done) poster({ type: 'fin' });
    else poster({ type: 'morceau', octets: r.value }, [r.value.buffer]);
  } catch (e) {
    poster({ type: 'erreur', message: e instanceof Error ? e.message : String(e) });
  }
};
