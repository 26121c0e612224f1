import { afterEach, describe, expect, it, vi } from 'vitest';
import { nouvelUuid } from '../records';
import {
  arrierePlanExpire,
  deriverEmpreinte,
  deriverEmpreinteSansWebCrypto,
  genererSel,
  octetsVersHex,
} from './hachage';

const hex = (texte: string) => octetsVersHex(new TextEncoder().encode(texte));

// PBKDF2-HMAC-SHA-256 vectors of RFC 7914 §11 (64-byte outputs): a 256-bit
// derivation is their first block, i.e. the first 64 hex digits.
const VECTEURS = [
  {
    secret: 'passwd',
    sel: 'salt',
    iterations: 1,
    attendu: '55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc',
  },
  {
    secret: 'Password',
    sel: 'NaCl',
    iterations: 80000,
    attendu: '4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56',
  },
];

const CHEMINS = [
  { chemin: 'WebCrypto', deriver: deriverEmpreinte, parWebCrypto: true },
  { chemin: 'library fallback', deriver: deriverEmpreinteSansWebCrypto, parWebCrypto: false },
];

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('deriverEmpreinte', () => {
  it.each(CHEMINS.flatMap((c) => VECTEURS.map((v) => ({ ...c, ...v }))))(
    '$chemin: $secret / $sel / $iterations',
    async ({ deriver, parWebCrypto, secret, sel, iterations, attendu }) => {
      const espion = vi.spyOn(globalThis.crypto.subtle, 'deriveBits');
      expect(await deriver(secret, hex(sel), iterations)).toBe(attendu);
      expect(espion.mock.calls.length > 0).toBe(parWebCrypto);
    },
  );

  it('gives the same digest on both paths, over the secret exactly as typed', async () => {
    const sel = genererSel();
    for (const secret of [' 123456 ', '123456', 'mot dé passe ☕']) {
      const web = await deriverEmpreinte(secret, sel, 1000);
      expect(await deriverEmpreinteSansWebCrypto(secret, sel, 1000), secret).toBe(web);
    }
    expect(await deriverEmpreinte(' 123456 ', sel, 1000)).not.toBe(await deriverEmpreinte('123456', sel, 1000));
  });

  it('uses the library where crypto.subtle is missing, and still draws salts and UUIDs', async () => {
    const { getRandomValues } = globalThis.crypto;
    vi.stubGlobal('crypto', { getRandomValues: getRandomValues.bind(globalThis.crypto) });
    expect(await deriverEmpreinte('passwd', hex('salt'), 1)).toBe(VECTEURS[0].attendu);
    const [a, b] = [genererSel(), genererSel()];
    expect(a).toMatch(/^[0-9a-f]{32}$/);
    expect(a).not.toBe(b);
    expect(nouvelUuid()).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });
});

describe('prechaufferEmpreintes', () => {
  it.each([
    { cas: 'with WebCrypto: no worker is made', subtle: true, attendus: 0 },
    { cas: 'without WebCrypto: the workers asked for are made and warmed', subtle: false, attendus: 2 },
  ])('$cas', async ({ subtle, attendus }) => {
    vi.resetModules();
    const demandes: string[] = [];
    vi.stubGlobal(
      'Worker',
      class {
        onmessage: ((e: { data: { id: number } }) => void) | null = null;
        postMessage(d: { id: number; type: string }) {
          demandes.push(d.type);
          setTimeout(() => this.onmessage?.({ data: { id: d.id } }));
        }
        terminate() {}
      },
    );
    if (!subtle) vi.stubGlobal('crypto', { getRandomValues: globalThis.crypto.getRandomValues.bind(globalThis.crypto) });
    const { prechaufferEmpreintes } = await import('./hachage');
    await prechaufferEmpreintes(2);
    expect(demandes).toEqual(Array(attendus).fill('prechauffer'));
  });
});

describe('arrierePlanExpire', () => {
  it.each([
    [undefined, 1_000_000, false],
    [0, 1_000_000, false],
    [100, 100 + 899_999, false],
    [100, 100 + 900_000, true],
  ])('hidden since %j, now %j → %j', (depuis, maintenant, attendu) =>
    expect(arrierePlanExpire(depuis, maintenant)).toBe(attendu),
  );
});
