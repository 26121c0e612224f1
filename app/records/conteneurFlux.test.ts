import { describe, expect, it } from 'vitest';

import { LecteurConteneur } from './conteneurFlux';

const encoder = new TextEncoder();

/** Feeds the text in pieces of `taille` bytes (the whole at once when 0). */
function lire(texte: string, taille = 0) {
  const octets = encoder.encode(texte);
  const lecteur = new LecteurConteneur();
  const pas = taille || octets.length || 1;
  for (let i = 0; i < octets.length; i += pas) lecteur.ajouter(octets.subarray(i, i + pas));
  const r = lecteur.terminer();
  return { sel: Array.from(r.sel), iv: Array.from(r.iv), donnees: Array.from(r.donnees), iterations: r.iterations };
}

const CONTENEUR = { version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations: 600000, sel: [0, 9, 10, 99, 100, 255], iv: [7, 8], donnees: [255, 0, 1, 200, 42] };

describe('lecture d’un conteneur en morceaux', () => {
  it.each([0, 1, 2, 7, 4096])('donne les octets du conteneur indenté, lu par morceaux de %i', (taille) => {
    expect(lire(JSON.stringify(CONTENEUR, null, 2), taille)).toEqual({ sel: CONTENEUR.sel, iv: CONTENEUR.iv, donnees: CONTENEUR.donnees, iterations: 600000 });
  });

  it.each([
    ['compact, sans iterations', '{"sel":[1],"iv":[2],"donnees":[3]}', { sel: [1], iv: [2], donnees: [3], iterations: undefined }],
    [
      'membres inconnus de toute forme, textes échappés',
      '{"note":"a\\"b\\\\c\\u00e9\\n","x":{"sel":["pas", "ceci"]},"y":[true,false,null,-1.5e3,{}],"sel":[1],"iv":[],"donnees":[1.0, 2E0]}',
      { sel: [1], iv: [], donnees: [1, 2], iterations: undefined },
    ],
    ['une clé répétée : la dernière compte', '{"sel":[1],"sel":[2, 3],"iv":[4],"donnees":[5],"iterations":1000}', { sel: [2, 3], iv: [4], donnees: [5], iterations: 1000 }],
    ['clé échappée', '{"s\\u0065l":[6],"iv":[7],"donnees":[8]}', { sel: [6], iv: [7], donnees: [8], iterations: undefined }],
  ])('%s', (_cas, texte, attendu) => {
    expect(lire(texte, 3)).toEqual(attendu);
    // What JSON.parse sees in the same text, for the members kept.
    const p = JSON.parse(texte);
    expect({ sel: p.sel, iv: p.iv, donnees: p.donnees, iterations: p.iterations }).toEqual(attendu);
  });

  const texte = JSON.stringify(CONTENEUR, null, 2);
  it.each([
    ['tronqué au milieu des données', texte.slice(0, texte.indexOf('200') + 1)],
    ['tronqué avant l’accolade finale', texte.slice(0, -1)],
    ['tronqué dans un nombre en fin de fichier', '{"sel":[1],"iv":[2],"donnees":[3'],
    ['texte dans une liste d’octets', texte.replace('200', '"200"')],
    ['valeur au-delà de 255', texte.replace('200', '256')],
    ['valeur longue', texte.replace('200', '0255')],
    ['valeur négative', texte.replace('200', '-1')],
    ['valeur fractionnaire', texte.replace('200', '2.5')],
    ['objet dans une liste d’octets', texte.replace('200', '{}')],
    ['null dans une liste d’octets', texte.replace('200', 'null')],
    ['virgule de trop', texte.replace('200', '200,')],
    ['JSON qui n’est pas un objet', '[1, 2, 3]'],
    ['nombre seul', '42'],
    ['texte seul', '"sauvegarde"'],
    ['objet sans données', '{"version": 1, "sel": [1], "iv": [2]}'],
    ['objet vide', '{}'],
    ['du contenu après la fin', texte + '{}'],
    ['vide', ''],
    ['pas du JSON', 'PK\u0003\u0004 une archive'],
  ])('%s : refusé', (_cas, t) => {
    expect(() => lire(t)).toThrow(/^Conteneur de sauvegarde invalide/);
    expect(() => lire(t, 5)).toThrow(/^Conteneur de sauvegarde invalide/);
  });
});
