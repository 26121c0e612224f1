import { describe, expect, it } from 'vitest';
import { borneAnnee, grilleMois, texteDate } from './calendrier';

describe('calendar grid', () => {
  it.each([
    { annee: 2026, mois: 5, blancs: 0, jours: 30 }, // June 2026 starts on a Monday
    { annee: 2026, mois: 2, blancs: 6, jours: 31 }, // March 2026 starts on a Sunday
    { annee: 2024, mois: 1, blancs: 3, jours: 29 }, // leap February, Thursday
    { annee: 2026, mois: 1, blancs: 6, jours: 28 },
  ])('$annee-$mois', ({ annee, mois, blancs, jours }) => {
    const g = grilleMois(annee, mois);
    expect(g.filter((c) => c === null)).toHaveLength(blancs);
    expect(g.slice(blancs)).toEqual(Array.from({ length: jours }, (_, i) => i + 1));
  });

  it.each([
    { depart: 1925, pas: -10, annee: 1920 },
    { depart: 2045, pas: 10, annee: 2050 },
    { depart: 2000, pas: 10, annee: 2010 },
  ])('$depart $pas → $annee', ({ depart, pas, annee }) => {
    expect(borneAnnee(depart + pas)).toBe(annee);
  });

  it('day texts are zero-padded', () => {
    expect(texteDate(3, 0, 2026)).toBe('03/01/2026');
  });
});
