// PBKDF2-HMAC-SHA-256 without WebCrypto, for pages served over plain http
// (a collaborator's phone), where crypto.subtle does not exist.
import { pbkdf2Sha256 } from '../records';

export function pbkdf2Sha256Repli(secret: string, sel: Uint8Array, iterations: number, octets: number): Promise<Uint8Array> {
  return pbkdf2Sha256(new TextEncoder().encode(secret), sel, iterations, octets);
}
