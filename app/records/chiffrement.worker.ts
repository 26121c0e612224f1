// Backups are decrypted here, away from the page's thread: a large shop's file
// takes seconds to decode, parse and decrypt.
import { dechiffrerTexteSauvegarde } from './chiffrement';

export type DemandeChiffrement = { operation: 'dechiffrer'; fichier: string | Uint8Array; phrase: string };

self.onmessage = async (evenement: MessageEvent<DemandeChiffrement>) => {
  const d = evenement.data;
  try {
    const resultat = await dechiffrerTexteSauvegarde(d.fichier, d.phrase);
    self.postMessage({ ok: true, resultat });
  } catch (e) {
    self.postMessage({ ok: false, message: e instanceof Error ? e.message : String(e) });
  }
};
