// Hashes the journal off the page's thread while the page reads the next lot.
// The native digest is several times quicker than the script one where it exists.
import { VerificateurChaine, texteChaine, type EntreeJournal } from './chaineJournal';

const verificateur = new VerificateurChaine();
const encodeur = new TextEncoder();
const subtle: SubtleCrypto | undefined = globalThis.crypto?.subtle;

function hex(tampon: ArrayBuffer): string {
  const octets = new Uint8Array(tampon);
  let h = '';
  for (const o of octets) h += (o < 16 ? '0' : '') + o.toString(16);
  return h;
}

async function empreintesNatives(lot: readonly EntreeJournal[]): Promise<string[] | undefined> {
  if (!subtle) return undefined;
  try {
    return await Promise.all(lot.map(async (e) => hex(await subtle.digest('SHA-256', encodeur.encode(texteChaine(e))))));
  } catch {
    return undefined;
  }
}

// Lots are taken in arrival order; the answer waits for every lot before it.
let file: Promise<void> = Promise.resolve();

self.onmessage = (e: MessageEvent<{ lot?: EntreeJournal[]; fin?: boolean }>) => {
  const { lot, fin } = e.data;
  file = file.then(async () => {
    try {
      if (lot) verificateur.ajouter(lot, await empreintesNatives(lot));
      if (fin) self.postMessage({ resultat: verificateur.resultat() });
    } catch (erreur) {
      self.postMessage({ erreur: String(erreur) });
    }
  });
};
