import { describe, expect, it } from 'vitest';

import { ajusterTitre, BORNES_ENTETE, BORNES_VERROU } from './titre';

/** A text whose width scales with the font size and the letter spacing. */
function simuler(boite: number, largeurTexteA16: number, lettres = 25) {
  let taille = 0;
  let espacement = 0;
  let ecritures = 0;
  const texte = () => (largeurTexteA16 * taille) / 16 + lettres * espacement * taille;
  return {
    t: {
      largeur: () => boite,
      depassement: () => texte() - boite,
      taille: (px: number) => {
        taille = px;
        ecritures++;
      },
      espacement: (em: number) => {
        espacement = em;
        ecritures++;
      },
    },
    ecritures: () => ecritures,
  };
}

describe('ajusterTitre', () => {
  const cas: { nom: string; boite: number; texte: number; bornes?: typeof BORNES_ENTETE; taille: number; espacement: number }[] = [
    { nom: 'tient déjà', boite: 300, texte: 200, taille: 16.5, espacement: 0 },
    { nom: 'réduction de taille seule', boite: 180, texte: 200, taille: 14.1, espacement: 0 },
    { nom: 'taille puis espacement', boite: 135, texte: 200, taille: 11.2, espacement: -0.02 },
    { nom: 'jusqu’au plancher de 10 px', boite: 100, texte: 200, taille: 10, espacement: -0.04 },
    { nom: 'boîte trop étroite : rien', boite: 30, texte: 200, taille: 16.5, espacement: 0 },
    { nom: 'écran de verrouillage borné à 14 px', boite: 100, texte: 200, bornes: BORNES_VERROU, taille: 14, espacement: -0.04 },
  ];
  it.each(cas)('$nom', ({ boite, texte, bornes, taille, espacement }) => {
    const s = simuler(boite, texte);
    expect(ajusterTitre(s.t, bornes)).toEqual({ taille, espacement });
  });
  it('never takes more than 60 steps', () => {
    const s = simuler(41, 5000);
    ajusterTitre(s.t);
    expect(s.ecritures()).toBeLessThanOrEqual(62);
  });
});
