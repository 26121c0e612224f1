import { describe, expect, it } from 'vitest';

import { base64EnOctets, octetsEnBase64, texteEnBase64 } from './base64';

describe('Base64 des fichiers', () => {
  it.each([0, 1, 2, 3, 32767, 32768, 32769, 65536 * 3 + 5])('%i octets : même texte que Node, aller-retour exact', (taille) => {
    const octets = Uint8Array.from({ length: taille }, (_, i) => (i * 7919 + (i >> 8)) & 0xff);
    const texte = octetsEnBase64(octets);
    expect(texte).toBe(Buffer.from(octets).toString('base64'));
    expect(Buffer.from(base64EnOctets(texte)).equals(Buffer.from(octets))).toBe(true);
  });

  it.each([
    ['', ''],
    ['A;B', 'QTtC'],
    ['Réparé ✓ 🔧', Buffer.from('Réparé ✓ 🔧', 'utf8').toString('base64')],
  ])('texte %j encodé en UTF-8', (texte, attendu) => {
    expect(texteEnBase64(texte)).toBe(attendu);
  });
});
