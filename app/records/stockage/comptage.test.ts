import 'fake-indexeddb/auto';
import { describe, expect, it } from 'vitest';
import { MODULES } from '../catalogue';
import type { FicheModule } from '../catalogue-types';
import { CLE_META_COMPTES } from '../cles';
import { compterFichesFormation, compterFichesHorsFormation, ecrireMeta, lireMeta } from './acces';
import { base } from './base';
import { lireComptesTables, type ComptesTables } from './comptage';
import { effacerExemples, genererExemples } from './exemples';
import { enregistrerFiche, remplacerFicheJournalisee, supprimerFiches } from './fiches';
import { fusionnerPaquet, restaurerDonnees } from './sauvegarde';
import { appliquerTombstones } from './tombstones';
import { baseIsoleeParTest, ficheStockee } from './test-outils';

const REP = 'reparations_atelier';
const CAISSE = 'caisse_reparation_atl';

baseIsoleeParTest();

/** The counts as a full read of every table gives them. */
async function verite(): Promise<ComptesTables> {
  const comptes: ComptesTables = {};
  for (const m of MODULES) {
    const fiches = await base().table<FicheModule>(m.table).toArray();
    const formation = fiches.filter((f) => f.est_formation === true).length;
    comptes[m.table] = { fiches: fiches.length - formation, formation };
  }
  return comptes;
}

const fiche = ficheStockee;

describe('record counts kept with the records', () => {
  it('stay exact through every kind of write, without a rebuild', async () => {
    // The row exists from the first read on; each step below must keep it exact by itself.
    expect(await lireComptesTables()).toEqual(await verite());
    const etapes: [string, () => Promise<unknown>][] = [
      ['save', () => enregistrerFiche(REP, { id: 'a', nom_client: 'A' }, 'u')],
      ['save of another', () => enregistrerFiche(REP, { id: 'b' }, 'u')],
      ['modification', () => enregistrerFiche(REP, { id: 'a', nom_client: 'A2' }, 'u')],
      ['same operation twice', () => enregistrerFiche(REP, { id: 'c', op_uuid: 'op-c' }, 'u').then(() => enregistrerFiche(REP, { id: 'c', op_uuid: 'op-c' }, 'u'))],
      ['training save (excluded)', () => enregistrerFiche(REP, { id: 't1' }, 'u', true)],
      ['training record saved again outside training', () => enregistrerFiche(REP, { id: 't1' }, 'u', false)],
      ['real record saved in training', () => enregistrerFiche(REP, { id: 'b' }, 'u', true)],
      ['group delete with an absent id and a repeated one', () => supprimerFiches(REP, ['a', 'absente', 'a', 'b'], 'u')],
      ['samples', () => genererExemples('u')],
      ['sample edited in training, then samples erased', () => enregistrerFiche(REP, { id: 'ex-module1-1' }, 'u', true).then(() => effacerExemples('u'))],
      ['settled conflict writing a record back', () => remplacerFicheJournalisee(CAISSE, fiche('k', 3), 'u', 'CONFLIT_RESOLU', 'x')],
      ['settled conflict over a stored record', () => remplacerFicheJournalisee(CAISSE, fiche('k', 4, { est_formation: true }), 'u', 'CONFLIT_RESOLU', 'x')],
      [
        'package merge: new, newer, older and conflicting records',
        () =>
          fusionnerPaquet(
            {
              tables: { [REP]: [fiche('p1', 1), fiche('c', 9, { est_formation: true }), fiche('t1', 1)], [CAISSE]: [fiche('k', 4, { note: 'autre' })] },
              tombstones: [{ table: REP, id: 'c', deleted_at: 'd', deleted_by: 'x' }],
            },
            'u',
          ),
      ],
      ['received tombstones', () => appliquerTombstones([{ table: REP, id: 'p1', deleted_at: 'd', deleted_by: 'x' }, { table: REP, id: 'p1', deleted_at: 'd', deleted_by: 'x' }], 'u')],
      [
        'restore of one table (the others untouched)',
        () => restaurerDonnees({ [CAISSE]: [fiche('r1', 1), fiche('r2', 1, { est_formation: true }), fiche('r3', 2)] }, 'u'),
      ],
    ];
    for (const [nom, ecrire] of etapes) {
      await ecrire();
      expect(await lireMeta(CLE_META_COMPTES), nom).toEqual(await verite());
    }
    const comptes = await verite();
    expect(await compterFichesHorsFormation()).toEqual(Object.fromEntries(MODULES.map((m) => [m.id, comptes[m.table].fiches])));
    expect(await compterFichesFormation()).toEqual(Object.fromEntries(MODULES.map((m) => [m.id, comptes[m.table].formation])));
    expect(comptes[CAISSE]).toEqual({ fiches: 2, formation: 1 });
  });

  const pannes: { nom: string; ecrire: () => Promise<unknown> }[] = [
    { nom: 'save', ecrire: () => enregistrerFiche(REP, { id: 'n' }, 'u') },
    { nom: 'group delete', ecrire: () => supprimerFiches(REP, ['a'], 'u') },
    { nom: 'samples', ecrire: () => genererExemples('u') },
    { nom: 'restore', ecrire: () => restaurerDonnees({ [REP]: [fiche('r', 1)] }, 'u') },
  ];
  it.each(pannes)('a $nom that fails before its commit leaves the counts as they were', async ({ ecrire }) => {
    await enregistrerFiche(REP, { id: 'a' }, 'u');
    const avant = await lireComptesTables();
    // The journal append is the last step of each of these writes: the count has already been changed inside.
    base().table('journal').hook('creating', () => {
      throw new Error('panne journal');
    });
    await expect(ecrire()).rejects.toThrow();
    expect(await lireMeta(CLE_META_COMPTES)).toEqual(avant);
    expect(avant).toEqual(await verite());
  });

  it.each([
    ['missing', undefined],
    ['not an object', 'abc'],
    ['missing a table', { [REP]: { fiches: 1, formation: 0 } }],
    ['negative', Object.fromEntries(MODULES.map((m) => [m.table, { fiches: -1, formation: 0 }]))],
  ])('a %s row is rebuilt from the tables once', async (_nom, valeur) => {
    await enregistrerFiche(REP, { id: 'a' }, 'u');
    await enregistrerFiche(REP, { id: 'f' }, 'u', true);
    if (valeur === undefined) await base().table('meta').delete(CLE_META_COMPTES);
    else await ecrireMeta(CLE_META_COMPTES, valeur);
    expect(await lireComptesTables()).toEqual(await verite());
    expect((await lireComptesTables())[REP]).toEqual({ fiches: 1, formation: 1 });
    expect(await lireMeta(CLE_META_COMPTES)).toEqual(await verite());
  });

  it('a row already wrong is dropped rather than driven below zero, then rebuilt', async () => {
    await enregistrerFiche(REP, { id: 'a' }, 'u');
    await enregistrerFiche(REP, { id: 'b' }, 'u');
    const faux = await lireComptesTables();
    faux[REP] = { fiches: 1, formation: 0 };
    await ecrireMeta(CLE_META_COMPTES, faux);
    await supprimerFiches(REP, ['a', 'b'], 'u');
    expect(await lireMeta(CLE_META_COMPTES)).toBeUndefined();
    expect((await lireComptesTables())[REP]).toEqual({ fiches: 0, formation: 0 });
  });

  it('a rebuild that meets writes on its way still ends with the counts of the tables', async () => {
    for (let i = 0; i < 40; i++) await enregistrerFiche(REP, { id: `a${i}` }, 'u', i % 4 === 0);
    // Each write lands at another point of the rebuild's read.
    for (let decalage = 0; decalage < 6; decalage++) {
      await base().table('meta').delete(CLE_META_COMPTES);
      const ecrire = async () => {
        for (let k = 0; k < decalage; k++) await new Promise((r) => setTimeout(r, 0));
        await enregistrerFiche(REP, { id: `n${decalage}` }, 'u');
      };
      await Promise.all([lireComptesTables(), ecrire()]);
      expect(await lireMeta(CLE_META_COMPTES), `write after ${decalage} turns`).toEqual(await verite());
    }
  });
});
