import { describe, expect, it } from 'vitest';
import { composerLignes, pourcentagesLigne } from './placement';

describe('row percentages', () => {
  it.each([
    { poids: [30], parts: [100] },
    { poids: [30, 30, 20, 10], parts: [34, 33, 22, 11] },
    { poids: [20, 20, 20, 40], parts: [20, 20, 20, 40] },
    { poids: [40, 40, 30], parts: [37, 36, 27] },
    { poids: [20, 20, 10, 20], parts: [29, 29, 14, 28] },
    { poids: [0, 0, 0], parts: [34, 33, 33] },
    // the floor of 10 wins over the total: four passes take only four points
    { poids: [100, 1, 1, 1], parts: [93, 10, 10, 10] },
  ])('$poids → $parts', ({ poids, parts }) => {
    const r = pourcentagesLigne(poids);
    expect(r).toEqual(parts);
  });
});

describe('row packing and rebalancing', () => {
  const el = (cle: string, poidsBase: number) => ({ cle, poidsBase, profil: 'modere' as const });
  const lignes = (poids: number[]) =>
    composerLignes(poids.map((p, i) => el('c' + i, p))).map((l) => l.map((e) => e.poidsBase));
  it.each([
    { nom: 'single 30 moves up into a row of two 40s', poids: [40, 40, 30], attendu: [[40, 40, 30]] },
    { nom: 'single 30 after 40+40+20 pulls the 20 down', poids: [40, 40, 20, 30], attendu: [[40, 40], [20, 30]] },
    { nom: 'full width closes the row', poids: [20, 100, 20], attendu: [[20], [100], [20]] },
    { nom: 'no rebalancing after a full-width row', poids: [100, 20], attendu: [[100], [20]] },
    { nom: 'at most four per row', poids: [10, 10, 10, 10, 10, 10, 40], attendu: [[10, 10, 10, 10], [10, 10, 40]] },
    { nom: 'single heavy field stays alone', poids: [40, 40, 20, 40], attendu: [[40, 40, 20], [40]] },
  ])('$nom', ({ poids, attendu }) => {
    expect(lignes(poids)).toEqual(attendu);
  });
});
