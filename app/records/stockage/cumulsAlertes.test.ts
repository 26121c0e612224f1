import 'fake-indexeddb/auto';
import { describe, expect, it } from 'vitest';
import type { FicheModule } from '../catalogue-types';
import { CLE_META_COMPTES } from '../cles';
import { TABLE_PIECES, TABLE_REPARATIONS, tallyDeFiches, type TallyAlertes } from '../cumulsAlertes';
import { ecrireMeta, lireMeta } from './acces';
import { base } from './base';
import { lireTalliesAlertesControlees } from './comptage';
import { CLE_META_CUMULS_ALERTES, lireTalliesAlertes, reconstruireTalliesAlertes } from './cumulsAlertes';
import { effacerExemples, genererExemples } from './exemples';
import { enregistrerFiche, enregistrerFiches, remplacerFicheJournalisee, supprimerFiches } from './fiches';
import { fusionnerPaquet, restaurerDonnees } from './sauvegarde';
import { appliquerTombstones } from './tombstones';
import { baseIsoleeParTest, ficheStockee } from './test-outils';

baseIsoleeParTest();

/** The tallies as a full read of both tables gives them. */
async function verite(): Promise<TallyAlertes> {
  const lire = (t: string) => base().table<FicheModule>(t).toArray();
  return tallyDeFiches({ [TABLE_REPARATIONS]: await lire(TABLE_REPARATIONS), [TABLE_PIECES]: await lire(TABLE_PIECES) });
}

const reparation = (id: string, livraison: string, statut = 'Diagnostic en cours', extra: Record<string, unknown> = {}) => ({
  id,
  numero_fiche: id,
  date_livraison: livraison,
  statut,
  ...extra,
});
const piece = (id: string, quantite: unknown, seuil: unknown, extra: Record<string, unknown> = {}) => ({ id, code_piece: id, quantite, seuil_alerte: seuil, ...extra });

describe("the alerts' tallies kept with the records", () => {
  it('stay those of the tables through every kind of write, without a rebuild', async () => {
    await lireTalliesAlertesControlees();
    const etapes: [string, () => Promise<unknown>][] = [
      [
        'a lot of repairs: two on one day, closed, cancelled, no date, an impossible date',
        () =>
          enregistrerFiches(
            TABLE_REPARATIONS,
            [
              reparation('a', '01/03/2026'),
              reparation('b', '01/03/2026'),
              reparation('c', '02/03/2026', 'Restitué & Payé'),
              reparation('d', '02/03/2026', 'Annulée'),
              reparation('e', ''),
              reparation('f', '31/02/2026'),
            ],
            'u',
          ),
      ],
      ['parts: below, at and above the threshold, figures that do not read', () => enregistrerFiches(TABLE_PIECES, [piece('p', 1, 2), piece('q', 2, 2), piece('r', 5, 2), piece('s', 'x', 2), piece('t', 1, '')], 'u')],
      ['a repair closed', () => enregistrerFiche(TABLE_REPARATIONS, reparation('a', '01/03/2026', 'Irréparable / Retour'), 'u')],
      ['a repair moved to another day', () => enregistrerFiche(TABLE_REPARATIONS, reparation('b', '09/03/2026'), 'u')],
      ['a part restocked', () => enregistrerFiche(TABLE_PIECES, piece('p', 9, 2), 'u')],
      ['a training repair and part', () => enregistrerFiche(TABLE_REPARATIONS, reparation('t', '01/01/2026'), 'u', true).then(() => enregistrerFiche(TABLE_PIECES, piece('tp', 0, 1), 'u', true))],
      ['group delete with an absent id and a repeated one', () => supprimerFiches(TABLE_REPARATIONS, ['b', 'absente', 'b', 'e'], 'u')],
      ['samples', () => genererExemples('u')],
      ['samples erased', () => effacerExemples('u')],
      ['settled conflict over a stored part', () => remplacerFicheJournalisee(TABLE_PIECES, ficheStockee('q', 5, piece('q', 7, 2)), 'u', 'CONFLIT_RESOLU', 'x')],
      [
        'package merge: new, newer and older repairs',
        () =>
          fusionnerPaquet(
            {
              tables: { [TABLE_REPARATIONS]: [ficheStockee('n1', 1, reparation('n1', '04/03/2026')), ficheStockee('f', 9, reparation('f', '05/03/2026')), ficheStockee('c', 0, reparation('c', '06/03/2026'))] },
              tombstones: [],
            },
            'u',
          ),
      ],
      ['received tombstones', () => appliquerTombstones([{ table: TABLE_REPARATIONS, id: 'n1', deleted_at: 'd', deleted_by: 'x' }], 'u')],
      [
        'restore of the parts',
        () => restaurerDonnees({ [TABLE_PIECES]: [ficheStockee('r1', 1, piece('r1', 0, 1)), ficheStockee('r2', 1, piece('r2', 0, 1, { est_formation: true })), ficheStockee('r3', 1, piece('r3', 4, 1))] }, 'u'),
      ],
      ['a restore of another table leaves the tallies', () => restaurerDonnees({ caisse_mouvements: [ficheStockee('x', 1, {})] }, 'u')],
    ];
    for (const [nom, ecrire] of etapes) {
      await ecrire();
      expect(await lireTalliesAlertes(), nom).toEqual(await verite());
    }
    expect(await lireTalliesAlertesControlees()).toEqual(await verite());
  });

  it('a write that fails before its commit leaves the tallies as they were', async () => {
    await lireTalliesAlertesControlees();
    await enregistrerFiche(TABLE_REPARATIONS, reparation('a', '01/02/2026'), 'u');
    const avant = await lireTalliesAlertes();
    base().table('journal').hook('creating', () => {
      throw new Error('panne journal');
    });
    await expect(enregistrerFiche(TABLE_REPARATIONS, reparation('a', '01/03/2026'), 'u')).rejects.toThrow();
    expect(await lireTalliesAlertes()).toEqual(avant);
  });

  it.each<[string, () => Promise<unknown>]>([
    ['without their row', () => base().table('meta').delete(CLE_META_CUMULS_ALERTES)],
    // As one that leaves the counts to be rebuilt from the tables: the tallies disagree with them.
    [
      'after a write that went around the store',
      () => base().table(TABLE_PIECES).put(ficheStockee('z', 1, piece('z', 0, 3))).then(() => base().table('meta').delete(CLE_META_COMPTES)),
    ],
    ['of another version', () => ecrireMeta(CLE_META_CUMULS_ALERTES, { version: 0, tables: {} })],
  ])('tallies %s are rebuilt from the tables once', async (_nom, abimer) => {
    await lireTalliesAlertesControlees();
    await enregistrerFiche(TABLE_REPARATIONS, reparation('a', '01/02/2026'), 'u');
    await enregistrerFiche(TABLE_PIECES, piece('p', 0, 1), 'u', true);
    await abimer();
    expect(await lireTalliesAlertesControlees()).toEqual(await verite());
    expect(await lireTalliesAlertes()).toEqual(await verite());
  });

  it('tallies already wrong are dropped rather than driven below zero, then rebuilt', async () => {
    await lireTalliesAlertesControlees();
    await enregistrerFiche(TABLE_REPARATIONS, reparation('a', '01/02/2026'), 'u');
    // The row loses the repair behind the store's back; taking it away would go below zero.
    await ecrireMeta(CLE_META_CUMULS_ALERTES, { version: 1, tables: {} });
    await supprimerFiches(TABLE_REPARATIONS, ['a'], 'u');
    expect(await lireMeta(CLE_META_CUMULS_ALERTES)).toBeUndefined();
    expect(await lireTalliesAlertesControlees()).toEqual(await verite());
  });

  it('rebuilds asked meanwhile share one reading, and one read across a write reads again', async () => {
    await enregistrerFiche(TABLE_REPARATIONS, reparation('a', '01/02/2026'), 'u');
    const [x, y] = await Promise.all([reconstruireTalliesAlertes(), reconstruireTalliesAlertes()]);
    expect(x).toBe(y);
    await base().table('meta').delete(CLE_META_CUMULS_ALERTES);
    const pendant = reconstruireTalliesAlertes();
    await enregistrerFiche(TABLE_REPARATIONS, reparation('b', '02/02/2026'), 'u');
    expect(await pendant).toEqual(await verite());
    expect(await lireTalliesAlertes()).toEqual(await verite());
  });
});
