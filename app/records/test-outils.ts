// Test helpers shared by the page's tests and the window's end-to-end tests.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';

/** Decrypts a backup file with Python's `cryptography`, knowing nothing of this code: the payload's text. */
export function dechiffrerAvecPython(chemin: string, phrase: string): string {
  const script = `
import json, sys
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC
from cryptography.hazmat.primitives import hashes
with open(sys.argv[1], 'rb') as f:
    c = json.loads(f.read().decode('utf-8'))
cle = PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=bytes(c['sel']), iterations=c['iterations']).derive(sys.argv[2].encode('utf-8'))
sys.stdout.buffer.write(AESGCM(cle).decrypt(bytes(c['iv']), bytes(c['donnees']), None))
`;
  // Debian's interpreter, where the build installs python3-cryptography: a `python3` earlier in PATH may lack it.
  const python = existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
  return execFileSync(python, ['-c', script, chemin, phrase], { maxBuffer: 256 * 1024 * 1024 }).toString('utf-8');
}
