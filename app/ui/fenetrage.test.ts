import { describe, expect, it } from 'vitest';
import { plageVisible } from './fenetrage';

describe('visible row range', () => {
  it.each([
    { nom: 'list below the fold keeps a margin ready', haut: 2000, vue: 800, total: 50000, plage: { debut: 0, fin: 16 } },
    { nom: 'top of the list on screen', haut: 100, vue: 800, total: 50000, plage: { debut: 0, fin: 32 } },
    { nom: 'scrolled into the middle', haut: -44000, vue: 800, total: 50000, plage: { debut: 984, fin: 1032 } },
    { nom: 'near the end', haut: -44 * 49990, vue: 800, total: 50000, plage: { debut: 49976, fin: 50000 } },
    { nom: 'short list', haut: 0, vue: 800, total: 5, plage: { debut: 0, fin: 5 } },
    { nom: 'empty list', haut: 0, vue: 800, total: 0, plage: { debut: 0, fin: 0 } },
  ])('$nom', ({ haut, vue, total, plage }) => {
    const p = plageVisible(haut, vue, 44, total);
    expect(p).toEqual(plage);
  });
});
