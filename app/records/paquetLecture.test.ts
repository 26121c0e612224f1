import { describe, expect, it } from 'vitest';

import { LIMITE_VALEUR_PAQUET, lotsPaquet, verifierPaquet, type LotPaquet } from './paquetLecture';

const REP = 'reparations_atelier';
const STOCK = 'stock_pieces_smartphones';

async function lireTout(texte: string | Blob, tranche: number, lot = 2) {
  const source = typeof texte === 'string' ? new Blob([texte]) : texte;
  const apercu = await verifierPaquet(source, undefined, tranche);
  const lots: LotPaquet[] = [];
  for await (const l of lotsPaquet(source, lot, tranche)) lots.push(l);
  return { ...apercu, lots };
}

describe('package read in slices', () => {
  const fiches = [
    { id: 'a', version_enregistrement: 1, client: 'Zoé « l\'été » \u{1F4F1}', note: 'ligne\nsuivante "citée" \\ fin', prix: -12.5e2, vide: null, vrai: true },
    { id: 7, version_enregistrement: 2, liste: [[], {}, [1, [2, { x: ']}' }]]], accolade: '{[' },
    { id: 'c', version_enregistrement: 3, u: '\u00e9\u4e2d' },
  ];
  const paquet = {
    version_format: 1,
    appareil_emetteur: 'ABCD1234',
    genere_le: '2026-02-01T00:00:00.000Z',
    tables: { [REP]: fiches, inconnue: [{ pas: 'un module' }], [STOCK]: [fiches[2]], caisse_reparation_atl: 'pas une liste' },
    tombstones: [{ table: REP, id: 'x', deleted_at: '2026-01-05T00:00:00.000Z', deleted_by: 'autre' }],
    autre: { imbrique: [1, 2, 3] },
  };
  const attendu = {
    tombstones: paquet.tombstones,
    total: 4,
    lots: [
      { table: REP, fiches: fiches.slice(0, 2) },
      { table: REP, fiches: fiches.slice(2) },
      { table: STOCK, fiches: [fiches[2]] },
    ],
  };

  // Every cut of the file falls somewhere: inside a name, a string, an escape, a number, a multi-byte character.
  it.each([1, 2, 3, 7, 64, 1 << 20])('two-space and compact text in slices of %i bytes', async (tranche) => {
    expect(await lireTout(JSON.stringify(paquet, null, 2), tranche)).toEqual(attendu);
    expect(await lireTout(JSON.stringify(paquet), tranche)).toEqual(attendu);
  });

  it('takes a byte-order mark and empty lists', async () => {
    expect(await lireTout('\ufeff{"tables":{"' + REP + '":[]},"tombstones":[]}', 1)).toEqual({ tombstones: [], total: 0, lots: [] });
    expect(await lireTout(' {} ', 4)).toEqual({ tombstones: [], total: 0, lots: [] });
  });

  it.each([
    { cas: 'an empty file', texte: '' },
    { cas: 'a quote left open to the end', texte: '{"tables":{"' + REP + '":[{"id":"a","note":"' + 'x'.repeat(1000) },
    { cas: 'a list left open', texte: '{"tables":{"' + REP + '":[{"id":"a"}' },
    { cas: 'a trailing comma', texte: '{"tables":{"' + REP + '":[{"id":"a"},]}}' },
    { cas: 'a missing colon', texte: '{"tables" {}}' },
    { cas: 'a bare word', texte: '{"tables":{"' + REP + '":[nope]}}' },
    { cas: 'a record without an id', texte: '{"tables":{"' + REP + '":[{"id":""}]}}' },
    { cas: 'a null tombstone', texte: '{"tombstones":[null]}' },
    { cas: 'a table named twice', texte: '{"tables":{"' + REP + '":[],"' + REP + '":[]}}' },
  ])('refuses $cas', async ({ texte }) => {
    await expect(verifierPaquet(new Blob([texte]), undefined, 3)).rejects.toThrow();
  });

  it('refuses a value over the limit without holding more than it', async () => {
    const grand = new Blob(['{"tables":{"' + REP + '":[{"id":"a","photo":"', 'x'.repeat(LIMITE_VALEUR_PAQUET), '"}]}}']);
    await expect(verifierPaquet(grand)).rejects.toThrow('valeur trop volumineuse');
  });
});
