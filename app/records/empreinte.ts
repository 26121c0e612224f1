// Synchronous SHA-256: the journal hash is computed inside an IndexedDB
// transaction, which any await on a foreign promise (crypto.subtle) would end.
import { sha256 } from '@noble/hashes/sha2.js';
import { bytesToHex, utf8ToBytes } from '@noble/hashes/utils.js';

/** SHA-256 of the text's UTF-8 bytes, as 64 lower-case hex digits. */
export function empreinteSha256(texte: string): string {
  return bytesToHex(sha256(utf8ToBytes(texte)));
}

const encodeur = new TextEncoder();

const HEX = Array.from({ length: 256 }, (_, o) => o.toString(16).padStart(2, '0'));

/** Bytes as lower-case hex digits, two per byte. */
export function hexOctets(tampon: ArrayBuffer | Uint8Array): string {
  const octets = tampon instanceof Uint8Array ? tampon : new Uint8Array(tampon);
  let h = '';
  for (let i = 0; i < octets.length; i++) h += HEX[octets[i]];
  return h;
}

/**
 * The same digests through the engine's own SHA-256, several times quicker
 * than the script one and computed off the page's thread; undefined where
 * WebCrypto is missing or refuses.
 */
export async function empreintesSha256Natives(textes: readonly string[]): Promise<string[] | undefined> {
  const subtle: SubtleCrypto | undefined = globalThis.crypto?.subtle;
  if (!subtle) return undefined;
  try {
    return await Promise.all(textes.map((t) => subtle.digest('SHA-256', encodeur.encode(t)).then(hexOctets)));
  } catch {
    return undefined;
  }
}
