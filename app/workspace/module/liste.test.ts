import { describe, expect, it } from 'vitest';
import type { ValeursFiche } from '../../records';
import { basculerToutSelectionner, basculerTri, ligneCompte } from './liste';

const REELLE_1: ValeursFiche = { id: 'a1' };
const REELLE_2: ValeursFiche = { id: 'b2' };
const EXEMPLE: ValeursFiche = { id: 'c3', est_exemple: true };

describe('sort toggle', () => {
  it.each([
    { courant: { colonne: 'date_depot', sens: 'desc' as const }, clique: 'date_depot', attendu: { colonne: 'date_depot', sens: 'asc' } },
    { courant: { colonne: 'date_depot', sens: 'asc' as const }, clique: 'date_depot', attendu: { colonne: 'date_depot', sens: 'desc' } },
    { courant: { colonne: 'date_depot', sens: 'desc' as const }, clique: 'nom_client', attendu: { colonne: 'nom_client', sens: 'asc' } },
    { courant: { colonne: null, sens: 'desc' as const }, clique: 'nom_client', attendu: { colonne: 'nom_client', sens: 'asc' } },
  ])('toggle $courant.colonne/$courant.sens on $clique', ({ courant, clique, attendu }) => {
    expect(basculerTri(courant, clique)).toEqual(attendu);
  });
});

describe('count line', () => {
  it.each([
    { fiches: [REELLE_1, REELLE_2], ecrire: true, texte: '2 éléments' },
    { fiches: [REELLE_1], ecrire: true, texte: '1 élément' },
    { fiches: [], ecrire: true, texte: '0 élément' },
    { fiches: [EXEMPLE], ecrire: true, texte: '1 élément (exemples)' },
    { fiches: [EXEMPLE, REELLE_1], ecrire: false, texte: '2 éléments · Lecture seule' },
  ])('$texte', ({ fiches, ecrire, texte }) => {
    expect(ligneCompte(fiches, ecrire)).toBe(texte);
  });
});

describe('select all', () => {
  it.each([
    { selection: [], attendu: ['a1', 'b2'] },
    { selection: ['a1'], attendu: ['a1', 'b2'] },
    { selection: ['a1', 'b2'], attendu: [] },
    // a hidden selected record still counts in the selection size
    { selection: ['c3', 'd4'], attendu: [] },
  ])('$selection → $attendu', ({ selection, attendu }) => {
    expect(basculerToutSelectionner(selection, [REELLE_1, REELLE_2])).toEqual(attendu);
  });
});
