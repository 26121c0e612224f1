import { pbkdf2Sync } from 'node:crypto';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { pbkdf2Sha256, pbkdf2Sha256Script } from '.';

const octets = (t: string) => new TextEncoder().encode(t);
const hex = (o: Uint8Array) => Buffer.from(o).toString('hex');

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

// Sizes that take other branches of the C code: a secret longer than a block
// (hashed first), a salt spanning blocks, several output blocks, UTF-8.
const CAS = [
  { nom: 'RFC 7914 first vector', secret: 'passwd', sel: 'salt', iterations: 1, longueur: 64 },
  { nom: 'RFC 7914 second vector', secret: 'Password', sel: 'NaCl', iterations: 80000, longueur: 64 },
  { nom: 'secret of 100 bytes', secret: 'x'.repeat(100), sel: 'sel', iterations: 10, longueur: 32 },
  { nom: 'secret of exactly 64 bytes', secret: 'k'.repeat(64), sel: 'sel', iterations: 2, longueur: 32 },
  { nom: 'salt of 70 bytes, 100-byte output', secret: 'é€', sel: 'z'.repeat(70), iterations: 3, longueur: 100 },
  { nom: 'empty secret', secret: '', sel: 'sel', iterations: 5, longueur: 32 },
];

describe('pbkdf2Sha256', () => {
  it.each(CAS)('$nom: the WebAssembly engine, the script library and OpenSSL agree', async ({ secret, sel, iterations, longueur }) => {
    const attendu = pbkdf2Sync(secret, sel, iterations, longueur, 'sha256').toString('hex');
    expect(hex(await pbkdf2Sha256(octets(secret), octets(sel), iterations, longueur))).toBe(attendu);
    expect(hex(pbkdf2Sha256Script(octets(secret), octets(sel), iterations, longueur))).toBe(attendu);
  });

  it('falls back to the script library where WebAssembly is missing', async () => {
    vi.stubGlobal('WebAssembly', undefined);
    const { pbkdf2Sha256: sansWasm } = await import('.');
    expect(hex(await sansWasm(octets('123456'), octets('sel'), 1000, 32))).toBe(pbkdf2Sync('123456', 'sel', 1000, 32, 'sha256').toString('hex'));
  });
});
