import { describe, expect, it } from 'vitest';
import {
  alignementTotal,
  decouperPages,
  echelleLargeur,
  echellePage,
  echellePourMode,
  sousTitreFeuille,
  tailleCadre,
  textePage,
  textePiedFeuille,
  textePourcentage,
  zoomer,
} from './pages';
import type { Orientation } from '../types';

const lignes = (n: number) => Array.from({ length: n }, (_, i) => [`L${i + 1}`]);

describe('decouperPages', () => {
  const cas: { n: number; orientation: Orientation; tailles: number[] }[] = [
    { n: 0, orientation: 'portrait', tailles: [0] },
    { n: 5, orientation: 'landscape', tailles: [5] },
    { n: 10, orientation: 'landscape', tailles: [10] },
    { n: 11, orientation: 'landscape', tailles: [10, 1] },
    { n: 16, orientation: 'portrait', tailles: [16] },
    { n: 17, orientation: 'portrait', tailles: [16, 1] },
    { n: 33, orientation: 'portrait', tailles: [16, 16, 1] },
  ];
  it.each(cas)('$n rows in $orientation → $tailles', ({ n, orientation, tailles }) => {
    const pages = decouperPages(lignes(n), orientation);
    expect(pages.map((p) => p.lignes.length)).toEqual(tailles);
    expect(pages.map((p) => p.derniere)).toEqual(tailles.map((_, i) => i === tailles.length - 1));
    expect(pages.flatMap((p) => p.lignes)).toEqual(lignes(n));
    expect(pages.map((p) => p.numero)).toEqual(tailles.map((_, i) => i + 1));
    expect(pages.map((p) => p.debut)).toEqual(tailles.map((_, i) => i * (orientation === 'portrait' ? 16 : 10)));
  });

  it('17 records in portrait: totals and signature belong to page 2 only', () => {
    const pages = decouperPages(lignes(17), 'portrait');
    expect(pages.map((p) => [textePage(p.numero, pages.length), p.derniere])).toEqual([
      ['Page 1 / 2', false],
      ['Page 2 / 2', true],
    ]);
    expect(pages[1].debut).toBe(16);
  });

  it('5 records in landscape: one page, "Page 1 / 1"', () => {
    const pages = decouperPages(lignes(5), 'landscape');
    expect(pages).toHaveLength(1);
    expect(textePage(1, pages.length)).toBe('Page 1 / 1');
    expect(textePiedFeuille('landscape', 1, 1)).toBe('A4 Paysage · Page 1 / 1');
  });
});

describe('sheet texts', () => {
  it.each([
    { orientation: 'portrait' as const, colonnes: 2, attendu: 'Format Portrait (A4 vertical) (210 × 297 mm) · 2 colonnes' },
    { orientation: 'landscape' as const, colonnes: 9, attendu: 'Format Paysage (A4 horizontal) (297 × 210 mm) · 9 colonnes' },
    { orientation: 'portrait' as const, colonnes: 0, attendu: 'Format Portrait (A4 vertical) (210 × 297 mm)' },
  ])('subtitle $orientation, $colonnes columns', ({ orientation, colonnes, attendu }) => {
    expect(sousTitreFeuille(orientation, colonnes)).toBe(attendu);
  });

  it.each([
    { alignements: ['center', 'right'] as const, colonne: 0, attendu: 'center' },
    { alignements: ['center', 'right'] as const, colonne: 1, attendu: 'right' },
    { alignements: [] as const, colonne: 0, attendu: 'left' },
    { alignements: [] as const, colonne: 3, attendu: 'right' },
  ])('totals cell $colonne of $alignements → $attendu', ({ alignements, colonne, attendu }) => {
    expect(alignementTotal({ alignements: [...alignements] }, colonne)).toBe(attendu);
  });
});

describe('zoom', () => {
  it.each([
    // (stage width − 20, at least 240) / sheet width, at most 1, four decimals.
    { largeur: 1200, orientation: 'portrait' as const, attendu: 1 },
    { largeur: 600, orientation: 'portrait' as const, attendu: 0.7305 },
    { largeur: 600, orientation: 'landscape' as const, attendu: 0.5165 },
    { largeur: 100, orientation: 'portrait' as const, attendu: 0.3023 },
    { largeur: 0, orientation: 'landscape' as const, attendu: 0.2137 },
  ])('width fit of $largeur px in $orientation → $attendu', ({ largeur, orientation, attendu }) => {
    expect(echelleLargeur(largeur, orientation)).toBe(attendu);
  });

  it.each([
    { largeur: 1200, hauteur: 700, orientation: 'portrait' as const, attendu: 0.6055 },
    { largeur: 600, hauteur: 2000, orientation: 'portrait' as const, attendu: 0.7305 },
    { largeur: 2000, hauteur: 2000, orientation: 'landscape' as const, attendu: 1 },
  ])('page fit of $largeur × $hauteur in $orientation → $attendu', ({ largeur, hauteur, orientation, attendu }) => {
    expect(echellePage(largeur, hauteur, orientation)).toBe(attendu);
  });

  it.each([
    { depart: 1, sens: 1 as const, attendu: 1.12, texte: '112%' },
    { depart: 1, sens: -1 as const, attendu: 0.88, texte: '88%' },
    { depart: 1.95, sens: 1 as const, attendu: 2, texte: '200%' },
    { depart: 0.25, sens: -1 as const, attendu: 0.2, texte: '20%' },
  ])('$depart with $sens → $attendu', ({ depart, sens, attendu, texte }) => {
    const echelle = zoomer(depart, sens);
    expect(echelle).toBe(attendu);
    expect(textePourcentage(echelle)).toBe(texte);
  });

  it('a manual scale stays put when the stage changes', () => {
    expect(echellePourMode('manuel', { largeur: 300, hauteur: 300 }, 'portrait', 1.36)).toBe(1.36);
    expect(echellePourMode('width', { largeur: 600, hauteur: 300 }, 'portrait', 1.36)).toBe(0.7305);
  });

  it.each([
    { echelle: 1, orientation: 'portrait' as const, attendu: { largeur: 794, hauteur: 1123 } },
    { echelle: 0.5, orientation: 'landscape' as const, attendu: { largeur: 562, hauteur: 397 } },
  ])('frame at $echelle in $orientation', ({ echelle, orientation, attendu }) => {
    expect(tailleCadre(echelle, orientation)).toEqual(attendu);
  });
});
