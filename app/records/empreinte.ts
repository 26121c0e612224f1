// Synchronous SHA-256: the journal hash is computed inside an IndexedDB
// transaction, which any await on a foreign promise (crypto.subtle) would end.
import { sha256 } from '@noble/hashes/sha2.js';
import { bytesToHex, utf8ToBytes } from '@noble/hashes/utils.js';

/** SHA-256 of the text's UTF-8 bytes, as 64 lower-case hex digits. */
export function empreinteSha256(texte: string): string {
  return bytesToHex(sha256(utf8ToBytes(texte)));
}
