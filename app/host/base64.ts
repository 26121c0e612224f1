// Base64 (standard alphabet, padded) of file contents crossing the bridges.
// The encoder lives with the record engine, whose backup worker uses it too.
import { octetsEnBase64 } from '../records';

export { octetsEnBase64 };

/** Text files (CSV, JSON) travel as their UTF-8 bytes. */
export function texteEnBase64(texte: string): string {
  return octetsEnBase64(new TextEncoder().encode(texte));
}

/** Throws on text that is not Base64. */
export function base64EnOctets(base64: string): Uint8Array {
  const binaire = atob(base64);
  const octets = new Uint8Array(binaire.length);
  for (let i = 0; i < binaire.length; i++) octets[i] = binaire.charCodeAt(i);
  return octets;
}
