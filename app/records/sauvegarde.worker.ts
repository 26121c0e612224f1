// Backups away from the page's thread. Export: reading the tables, building
// and encrypting the payload and writing the container's text all happen here;
// the page only relays each piece to the file save, asking for the next one
// when the last has been written. Restore: the chosen file is read in slices,
// decrypted and written to the store from here, in one transaction.
import { restaurerFichierSauvegarde, type ResultatRestaurationFichier } from './restaurationFlux';
import { morceauxFichierSauvegarde, type ProgressionSauvegarde } from './sauvegardeFlux';
import { ouvrirBase } from './stockage/base';

export type MessageVersTravailleur =
  | { type: 'exporter'; nomBase: string; structure: unknown; phrase: string }
  | { type: 'suivant' }
  | { type: 'restaurer'; nomBase: string; fichier: Blob; phrase: string; utilisateur: string };

export type MessageDuTravailleur =
  | { type: 'progression'; progression: ProgressionSauvegarde }
  | { type: 'morceau'; octets: Uint8Array }
  | { type: 'fin' }
  | { type: 'restauree'; resultat: ResultatRestaurationFichier }
  | { type: 'erreur'; message: string };

const poster = (m: MessageDuTravailleur, transfert: Transferable[] = []) => self.postMessage(m, { transfer: transfert });

let morceaux: AsyncGenerator<Uint8Array> | null = null;

self.onmessage = async (evenement: MessageEvent<MessageVersTravailleur>) => {
  const m = evenement.data;
  const progression = (p: ProgressionSauvegarde) => poster({ type: 'progression', progression: p });
  if (m.type === 'restaurer') {
    ouvrirBase(m.nomBase);
    try {
      poster({ type: 'restauree', resultat: await restaurerFichierSauvegarde(m.fichier, m.phrase, m.utilisateur, progression) });
    } catch (e) {
      poster({ type: 'erreur', message: e instanceof Error ? e.message : String(e) });
    }
    return;
  }
  if (m.type === 'exporter') {
    ouvrirBase(m.nomBase);
    morceaux = morceauxFichierSauvegarde(m.structure, m.phrase, progression);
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
