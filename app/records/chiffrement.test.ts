import { describe, expect, it } from 'vitest';
import {
  ITERATIONS_SAUVEGARDE,
  MESSAGE_PHRASE_TROP_COURTE,
  chiffrerSauvegarde,
  dechiffrerSauvegarde,
  dechiffrerTexteSauvegarde,
  moteurBibliotheque,
  moteurWebCrypto,
  texteConteneur,
  type MoteurChiffrement,
} from './chiffrement';

const octets = (hex: string) => Uint8Array.from(hex.match(/../g) ?? [], (h) => parseInt(h, 16));
const hex = (o: Uint8Array) => Array.from(o, (b) => b.toString(16).padStart(2, '0')).join('');

const MOTEURS: { chemin: string; moteur: MoteurChiffrement }[] = [
  { chemin: 'WebCrypto', moteur: moteurWebCrypto(globalThis.crypto.subtle) },
  { chemin: 'library', moteur: moteurBibliotheque },
];

// NIST GCM test cases 13 to 15 (256-bit key, 96-bit IV, no AAD): ciphertext then tag.
const VECTEURS_GCM = [
  { cle: '00'.repeat(32), iv: '00'.repeat(12), clair: '', sortie: '530f8afbc74536b9a963b4f1c4cb738b' },
  { cle: '00'.repeat(32), iv: '00'.repeat(12), clair: '00'.repeat(16), sortie: 'cea7403d4d606b6e074ec5d3baf39d18' + 'd0d1c8a799996bf0265b98b5d48ab919' },
  {
    cle: 'feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308',
    iv: 'cafebabefacedbaddecaf888',
    clair:
      'd9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255',
    sortie:
      '522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad' +
      'b094dac5d93471bdec1a502270e3cc6c',
  },
];

// PBKDF2-HMAC-SHA-256, 256-bit outputs: RFC 7914 §11 (first block) and the widely published "password"/"salt" set.
const VECTEURS_PBKDF2 = [
  { phrase: 'passwd', sel: 'salt', iterations: 1, cle: '55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc' },
  { phrase: 'password', sel: 'salt', iterations: 2, cle: 'ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43' },
  { phrase: 'password', sel: 'salt', iterations: 4096, cle: 'c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a' },
];

describe.each(MOTEURS)('$chemin engine', ({ moteur }) => {
  it.each(VECTEURS_GCM)('AES-256-GCM vector with $clair.length hex digits of plaintext', async (v) => {
    const sortie = await moteur.chiffrer(octets(v.cle), octets(v.iv), octets(v.clair));
    expect(hex(sortie)).toBe(v.sortie);
    expect(hex(await moteur.dechiffrer(octets(v.cle), octets(v.iv), sortie))).toBe(v.clair);
  });

  it.each(VECTEURS_PBKDF2)('PBKDF2 vector $phrase/$sel × $iterations', async (v) => {
    const cle = await moteur.deriver(v.phrase, new TextEncoder().encode(v.sel), v.iterations);
    expect(hex(cle)).toBe(v.cle);
  });

  it('refuses a tag that does not match', async () => {
    const v = VECTEURS_GCM[2];
    const sortie = await moteur.chiffrer(octets(v.cle), octets(v.iv), octets(v.clair));
    sortie[sortie.length - 1] ^= 1;
    await expect(moteur.dechiffrer(octets(v.cle), octets(v.iv), sortie)).rejects.toThrow();
  });
});

const PAYLOAD = { application: 'com.talven.atelier_mobile', reparations_atelier: [{ id: 'r1', client: 'Aïcha — 5 000 FCFA' }] };

describe('backup container', () => {
  it.each([
    { ecrit: MOTEURS[0], lu: MOTEURS[1] },
    { ecrit: MOTEURS[1], lu: MOTEURS[0] },
  ])('written by the $ecrit.chemin engine, opens with the $lu.chemin engine', async ({ ecrit, lu }) => {
    const conteneur = await chiffrerSauvegarde(PAYLOAD, 'phrase-secrete', 1000, ecrit.moteur);
    expect(await dechiffrerSauvegarde(conteneur, 'phrase-secrete', lu.moteur)).toEqual(PAYLOAD);
  });

  it('holds the members, byte lists and two-space layout of the file format', async () => {
    const conteneur = await chiffrerSauvegarde(PAYLOAD, 'phrase-secrete', 1000);
    expect(conteneur).toMatchObject({ version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations: 1000 });
    expect(conteneur.sel).toHaveLength(16);
    expect(conteneur.iv).toHaveLength(12);
    // Compact JSON plaintext plus the 16-byte tag.
    expect(conteneur.donnees).toHaveLength(new TextEncoder().encode(JSON.stringify(PAYLOAD)).length + 16);
    expect([...conteneur.sel, ...conteneur.iv, ...conteneur.donnees].every((b) => Number.isInteger(b) && b >= 0 && b <= 255)).toBe(true);
    const texte = texteConteneur(conteneur);
    expect(texte.startsWith('{\n  "version": 1,\n  "algorithme": "AES-256-GCM",')).toBe(true);
    expect(JSON.parse(texte)).toEqual(conteneur);
  });

  it('uses 600000 iterations by default and when the member is absent', async () => {
    const conteneur = await chiffrerSauvegarde(PAYLOAD, 'phrase-secrete');
    expect(conteneur.iterations).toBe(ITERATIONS_SAUVEGARDE);
    const { iterations: _, ...sansIterations } = conteneur;
    expect(await dechiffrerSauvegarde(sansIterations, 'phrase-secrete')).toEqual(PAYLOAD);
  });

  it.each(['', 'abcde', undefined as unknown as string])('refuses the pass-phrase %j', async (phrase) => {
    await expect(chiffrerSauvegarde(PAYLOAD, phrase, 1000)).rejects.toThrow(MESSAGE_PHRASE_TROP_COURTE);
  });

  it('does not open with another pass-phrase, nor when the file is not a container', async () => {
    const texte = texteConteneur(await chiffrerSauvegarde(PAYLOAD, 'phrase-secrete', 1000));
    await expect(dechiffrerTexteSauvegarde(texte, 'phrase-secretE')).rejects.toThrow();
    await expect(dechiffrerTexteSauvegarde('pas du json', 'phrase-secrete')).rejects.toThrow();
    await expect(dechiffrerTexteSauvegarde('[1,2,3]', 'phrase-secrete')).rejects.toThrow();
    await expect(dechiffrerTexteSauvegarde('{"version":1}', 'phrase-secrete')).rejects.toThrow();
  });
});
