// Backups are encrypted and decrypted here, away from the page's thread: a large
// shop's payload takes seconds to serialise, encrypt, write out as byte lists and
// encode for the host bridge.
import { chiffrerBase64Sauvegarde, dechiffrerTexteSauvegarde } from './chiffrement';

export type DemandeChiffrement =
  | { operation: 'chiffrer'; payload: unknown; phrase: string }
  | { operation: 'dechiffrer'; fichier: string | Uint8Array; phrase: string };

self.onmessage = async (evenement: MessageEvent<DemandeChiffrement>) => {
  const d = evenement.data;
  try {
    const resultat = d.operation === 'chiffrer' ? await chiffrerBase64Sauvegarde(d.payload, d.phrase) : await dechiffrerTexteSauvegarde(d.fichier, d.phrase);
    self.postMessage({ ok: true, resultat });
  } catch (e) {
    self.postMessage({ ok: false, message: e instanceof Error ? e.message : String(e) });
  }
};
