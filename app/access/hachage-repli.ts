// PBKDF2-HMAC-SHA-256 without WebCrypto, for pages served over plain http
// (a collaborator's phone), where crypto.subtle does not exist.
// @noble/hashes rather than hash-wasm: hash-wasm's PBKDF2 crosses into WASM
// several times per iteration and measured about three times slower.
import { pbkdf2 } from '@noble/hashes/pbkdf2.js';
import { sha256 } from '@noble/hashes/sha2.js';

export function pbkdf2Sha256Repli(secret: string, sel: Uint8Array, iterations: number, octets: number): Uint8Array {
  return pbkdf2(sha256, new TextEncoder().encode(secret), sel, { c: iterations, dkLen: octets });
}
