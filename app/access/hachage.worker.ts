// Runs the library derivation off the page's thread so the lock screen stays responsive.
import { pbkdf2Sha256Repli } from './hachage-repli';

export interface DemandeDerivation {
  secret: string;
  sel: Uint8Array;
  iterations: number;
  octets: number;
}

self.onmessage = async (evenement: MessageEvent<DemandeDerivation>) => {
  const { secret, sel, iterations, octets } = evenement.data;
  try {
    self.postMessage({ octets: await pbkdf2Sha256Repli(secret, sel, iterations, octets) });
  } catch (e) {
    self.postMessage({ erreur: String(e) });
  }
};
