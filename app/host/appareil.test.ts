// @vitest-environment jsdom
import { createHash } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { calculerLibelleAppareil, lireSourceAppareil } from './appareil';
import { installerAndroid, installerHote, retirerPonts } from './ponts-essai';

beforeEach(() => localStorage.clear());
afterEach(() => retirerPonts());

function sha256(texte: string): string {
  return createHash('sha256').update(texte, 'utf8').digest('hex');
}

describe("source de l'appareil", () => {
  type Cas = [string, (() => unknown) | null, (() => unknown) | null, string | RegExp];
  it.each<Cas>([
    ["identifiant de l'hôte, rogné", () => '  3d1219c7  \n', () => ({ id: 'android' }), '3d1219c7'],
    ["repli de l'hôte → Android", () => 'POSTE-LOCAL-FALLBACK', () => ({ id: 'a1b2' }), 'a1b2'],
    ["hôte vide → Android", () => '   ', () => ({ id: 'a1b2' }), 'a1b2'],
    ["rejet de l'hôte → Android", () => { throw 'panne'; }, () => ({ id: 'a1b2' }), 'a1b2'],
    ['repli Android → stockage local', null, () => ({ id: 'ANDROID-FALLBACK' }), /^APP-[0-9a-f-]{36}$/],
    ['échec Android → stockage local', null, () => { throw new Error('non'); }, /^APP-[0-9a-f-]{36}$/],
    ['aucun pont → stockage local', null, null, /^APP-[0-9a-f-]{36}$/],
  ])('%s', async (_titre, hote, android, attendu) => {
    if (hote) installerHote(hote);
    if (android) installerAndroid({ getAndroidId: android });
    const source = await lireSourceAppareil();
    if (typeof attendu === 'string') expect(source).toBe(attendu);
    else expect(source).toMatch(attendu);
  });

  it('garde la même valeur locale dans talven-device-id', async () => {
    const premiere = await lireSourceAppareil();
    expect(localStorage.getItem('talven-device-id')).toBe(premiere);
    expect(await lireSourceAppareil()).toBe(premiere);
  });
});

describe('libellé court', () => {
  it("SHA-256 de la source + « | » + l'identifiant du paquet, ATL- et 8 chiffres en majuscules", async () => {
    installerHote(() => '3d1219c7c4c5404aaa1f6d2a48adfda4');
    const attendu = sha256('3d1219c7c4c5404aaa1f6d2a48adfda4|com.talven.atelier_mobile');
    const libelle = await calculerLibelleAppareil();
    expect(libelle).toEqual({
      source: '3d1219c7c4c5404aaa1f6d2a48adfda4',
      empreinte: attendu,
      libelle: `ATL-${attendu.slice(0, 8).toUpperCase()}`,
    });
    expect(libelle.libelle).toMatch(/^ATL-[0-9A-F]{8}$/);
    expect(await calculerLibelleAppareil()).toEqual(libelle);
  });
});
