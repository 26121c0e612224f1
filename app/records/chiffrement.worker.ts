// Backups are encrypted and decrypted here, away from the page's thread: a large
// shop's payload takes seconds to serialise, encrypt and write out as byte lists.
import { chiffrerTexteSauvegarde, dechiffrerTexteSauvegarde } from './chiffrement';

export type DemandeChiffrement =
  | { operation: 'chiffrer'; payload: unknown; phrase: string }
  | { operation: 'dechiffrer'; texte: string; phrase: string };

self.onmessage = async (evenement: MessageEvent<DemandeChiffrement>) => {
  const d = evenement.data;
  try {
    const resultat = d.operation === 'chiffrer' ? await chiffrerTexteSauvegarde(d.payload, d.phrase) : await dechiffrerTexteSauvegarde(d.texte, d.phrase);
    self.postMessage({ ok: true, resultat });
  } catch (e) {
    self.postMessage({ ok: false, message: e instanceof Error ? e.message : String(e) });
  }
};
