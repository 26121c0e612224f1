import 'fake-indexeddb/auto';
import { describe, expect, it } from 'vitest';
import type { FicheModule } from '../catalogue-types';
import { TABLE_CAISSE, cumulsDeFiches, type GroupeCaisse } from '../cumulsCaisse';
import { CLE_META_COMPTES } from '../cles';
import { ecrireMeta, lireMeta } from './acces';
import { base } from './base';
import { lireCumulsCaisse } from './comptage';
import { CLE_META_CUMULS_CAISSE, lireJoursCaisse, lireMoisCaisse } from './cumulsCaisse';
import { effacerExemples, genererExemples } from './exemples';
import { enregistrerFiche, enregistrerFiches, remplacerFicheJournalisee, supprimerFiches } from './fiches';
import { fusionnerPaquet, restaurerDonnees } from './sauvegarde';
import { appliquerTombstones } from './tombstones';
import { baseIsoleeParTest, ficheStockee } from './test-outils';

baseIsoleeParTest();

const trier = (g: readonly GroupeCaisse[]) => [...g].sort((a, b) => JSON.stringify(a).localeCompare(JSON.stringify(b)));

/** The sums as a full read of the table gives them, every month and day. */
async function verite(): Promise<{ mois: GroupeCaisse[]; jours: Record<number, GroupeCaisse[]> }> {
  const c = cumulsDeFiches(await base().table<FicheModule>(TABLE_CAISSE).toArray());
  return { mois: trier(c.mois), jours: Object.fromEntries([...c.jours].map(([m, g]) => [m, trier(g)])) };
}

/** The sums as the store holds them, read without any rebuild. */
async function stockes(): Promise<{ mois: GroupeCaisse[]; jours: Record<number, GroupeCaisse[]> } | null> {
  const mois = await lireMoisCaisse();
  if (!mois) return null;
  const avecJours = [...new Set(mois.map((g) => g.periode).filter((p) => p > 0))];
  const jours = await lireJoursCaisse(avecJours);
  return { mois: trier(mois), jours: Object.fromEntries([...jours].filter(([, g]) => g.length > 0).map(([m, g]) => [m, trier(g)])) };
}

const mouvement = (id: string, date: string, montant: unknown, extra: Record<string, unknown> = {}) => ({
  id,
  date_operation: date,
  type_operation: 'Encaissement réparation',
  mode_paiement: 'Espèces atelier',
  statut: 'Validée',
  montant,
  ...extra,
});

const stocke = (id: string, version: number, extra: Record<string, unknown> = {}) => ficheStockee(id, version, { ...mouvement(id, '05/03/2026', 100), ...extra });

describe("the cash book's sums kept with its movements", () => {
  it('stay those of the table through every kind of write, without a rebuild', async () => {
    await lireCumulsCaisse();
    const etapes: [string, () => Promise<unknown>][] = [
      [
        'a lot of movements: two months, one day twice, no date, text and negative amounts, another status',
        () =>
          enregistrerFiches(
            TABLE_CAISSE,
            [
              mouvement('a', '31/01/2026', 1500.25),
              mouvement('b', '01/02/2026', '3000', { type_operation: 'Achat pièces détachées', mode_paiement: 'Wave' }),
              mouvement('c', '01/02/2026', 700),
              mouvement('d', '31/02/2026', 10),
              mouvement('e', '2026-02-03', 10),
              mouvement('f', '03/02/2026', 'abc'),
              mouvement('g', '03/02/2026', -5, { statut: 'Annulée' }),
              mouvement('h', '04/02/2026', 0.1, { statut: 'En attente retrait' }),
            ],
            'u',
          ),
      ],
      ['an amount changed', () => enregistrerFiche(TABLE_CAISSE, mouvement('a', '31/01/2026', 0.2), 'u')],
      ['a movement moved to another month and type', () => enregistrerFiche(TABLE_CAISSE, mouvement('c', '15/03/2026', 700, { type_operation: 'Remboursement' }), 'u')],
      ['an unreadable amount made readable', () => enregistrerFiche(TABLE_CAISSE, mouvement('f', '03/02/2026', 40), 'u')],
      ['a date made readable', () => enregistrerFiche(TABLE_CAISSE, mouvement('d', '28/02/2026', 10), 'u')],
      ['a training movement', () => enregistrerFiche(TABLE_CAISSE, mouvement('t', '03/02/2026', 999), 'u', true)],
      ['group delete with an absent id and a repeated one', () => supprimerFiches(TABLE_CAISSE, ['b', 'absente', 'b', 'e'], 'u')],
      ['samples', () => genererExemples('u')],
      ['samples erased', () => effacerExemples('u')],
      ['settled conflict over a stored movement', () => remplacerFicheJournalisee(TABLE_CAISSE, stocke('h', 5, { montant: 12 }), 'u', 'CONFLIT_RESOLU', 'x')],
      [
        'package merge: new, newer and older movements',
        () => fusionnerPaquet({ tables: { [TABLE_CAISSE]: [stocke('p1', 1), stocke('h', 9, { montant: 13 }), stocke('a', 0)] }, tombstones: [] }, 'u'),
      ],
      ['received tombstones', () => appliquerTombstones([{ table: TABLE_CAISSE, id: 'p1', deleted_at: 'd', deleted_by: 'x' }], 'u')],
      ['restore of the cash book', () => restaurerDonnees({ [TABLE_CAISSE]: [stocke('r1', 1), stocke('r2', 1, { est_formation: true, montant: 'x' }), stocke('r3', 2, { date_operation: '' })] }, 'u')],
      ['a restore of another table leaves the sums', () => restaurerDonnees({ reparations_atelier: [stocke('x', 1)] }, 'u')],
    ];
    for (const [nom, ecrire] of etapes) {
      await ecrire();
      expect(await stockes(), nom).toEqual(await verite());
    }
    // The kept sums agree with the counts: read as they are, not rebuilt.
    const mois = await lireCumulsCaisse();
    expect(trier(mois)).toEqual((await verite()).mois);
    expect(mois.reduce((s, g) => s + g.nombre + g.invalides, 0)).toBe(3);
  });

  it('a write that fails before its commit leaves the sums as they were', async () => {
    await lireCumulsCaisse();
    await enregistrerFiche(TABLE_CAISSE, mouvement('a', '01/02/2026', 10), 'u');
    const avant = await stockes();
    base().table('journal').hook('creating', () => {
      throw new Error('panne journal');
    });
    await expect(enregistrerFiche(TABLE_CAISSE, mouvement('a', '01/03/2026', 99), 'u')).rejects.toThrow();
    expect(await stockes()).toEqual(avant);
  });

  it.each<[string, () => Promise<unknown>]>([
    ['without their mark', () => base().table('meta').delete(CLE_META_CUMULS_CAISSE)],
    // As one that leaves the counts to be rebuilt from the tables: the sums disagree with them.
    [
      'after a write that went around the store',
      () => base().table(TABLE_CAISSE).put(stocke('z', 1, { montant: 55 })).then(() => base().table('meta').delete(CLE_META_COMPTES)),
    ],
    ['of another version', () => ecrireMeta(CLE_META_CUMULS_CAISSE, { version: 0 })],
  ])('sums %s are rebuilt from the table once', async (_nom, abimer) => {
    await lireCumulsCaisse();
    await enregistrerFiche(TABLE_CAISSE, mouvement('a', '01/02/2026', 10), 'u');
    await enregistrerFiche(TABLE_CAISSE, mouvement('b', '02/02/2026', 20), 'u', true);
    await abimer();
    expect(trier(await lireCumulsCaisse())).toEqual((await verite()).mois);
    expect(await stockes()).toEqual(await verite());
  });

  it('sums already wrong are dropped rather than driven below zero, then rebuilt', async () => {
    await lireCumulsCaisse();
    await enregistrerFiche(TABLE_CAISSE, mouvement('a', '01/02/2026', 10), 'u');
    // The row loses the movement behind the store's back; taking it away would go below zero.
    await base().table('meta').put({ cle: 'cumuls_caisse:mois:202602', valeur: { textes: [], nombres: new Float64Array(0) } });
    await supprimerFiches(TABLE_CAISSE, ['a'], 'u');
    expect(await lireMeta(CLE_META_CUMULS_CAISSE)).toBeUndefined();
    expect(await lireCumulsCaisse()).toEqual([]);
    expect(await stockes()).toEqual({ mois: [], jours: {} });
  });
});
