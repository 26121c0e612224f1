import 'fake-indexeddb/auto';
import { describe, expect, it, vi } from 'vitest';

import {
  CLE_META_INVITATIONS,
  CLE_META_LAN_TIRAGE,
  CLE_META_LAN_TIRAGE_POSITION,
  ecrireCompte,
  ecrireMeta,
  enregistrerFiche,
  listerComptes,
  listerFiches,
  lireJournalRecent,
  lireMeta,
  lireTombstones,
  surChangement,
  verifierJournal,
} from '../records';
import type * as Records from '../records';
import { fusionnerProfil, type FicheModule } from '../records';
import { baseIsoleeParTest } from '../records/stockage/test-outils';
import { appliquerChangements } from './fusion';
import { construireSnapshot } from './snapshot';

// Fault injection: the save numbered `panneAuAppel` fails as a full disk would.
const panne = vi.hoisted(() => ({ auAppel: 0, appels: 0 }));
vi.mock('../records', async (original) => {
  const reel = await original<typeof Records>();
  return {
    ...reel,
    enregistrerFiche: (...a: Parameters<typeof reel.enregistrerFiche>) =>
      ++panne.appels === panne.auAppel ? Promise.reject(new Error('disque plein')) : reel.enregistrerFiche(...a),
  };
});

const T = 'reparations_atelier';
baseIsoleeParTest();

const sources = { profil: () => fusionnerProfil({}), invitations: () => [] };
const journal = async () => (await lireJournalRecent(200)).reverse().map((e) => [e.utilisateur, e.action, e.cible, e.details]);

describe('appliquerChangements', () => {
  // Each case starts from one stored record (id "r1", op "op-1", version 1) and a stored invitation list.
  const cas: {
    nom: string;
    tirage: Parameters<typeof appliquerChangements>[0];
    applique: boolean;
    fiches: (f: FicheModule[]) => void;
    journal: string[][];
    invitations?: number;
  }[] = [
    {
      nom: 'same op_uuid changes nothing and journals nothing',
      tirage: { mutations: [{ type: 'upsert', table: T, record: { id: 'r1', op_uuid: 'op-1', nom_client: 'Autre' }, utilisateur: 'ali' }] },
      applique: true,
      fiches: (f) => expect(f).toMatchObject([{ id: 'r1', nom_client: 'Awa', version_enregistrement: 1 }]),
      journal: [],
    },
    {
      nom: 'a new record is version 1, journalled CREATION by the collaborator',
      tirage: { mutations: [{ type: 'upsert', table: T, record: { id: 'r2', op_uuid: 'op-2', nom_client: 'Ben', version_enregistrement: 7 }, utilisateur: 'ali' }] },
      applique: true,
      fiches: (f) => expect(f.find((x) => x.id === 'r2')).toMatchObject({ nom_client: 'Ben', version_enregistrement: 1, est_formation: false }),
      journal: [['ali', 'CREATION', `${T}:r2`, 'version=1']],
    },
    {
      nom: 'an update keeps the stored members the record lacks and takes the owner\'s next version',
      tirage: { mutations: [{ type: 'upsert', table: T, record: { id: 'r1', op_uuid: 'op-9', modele_appareil: 'A54' }, utilisateur: 'ali' }] },
      applique: true,
      fiches: (f) => expect(f).toMatchObject([{ id: 'r1', nom_client: 'Awa', modele_appareil: 'A54', version_enregistrement: 2 }]),
      journal: [['ali', 'MODIFICATION', `${T}:r1`, 'version=2']],
    },
    {
      nom: 'a delete journals SUPPRESSION_GROUPEE nb=1; no user means collab_wifi',
      tirage: { mutations: [{ type: 'delete', table: T, id: 'r1' }] },
      applique: true,
      fiches: (f) => expect(f).toEqual([]),
      journal: [['collab_wifi', 'SUPPRESSION_GROUPEE', T, 'nb=1']],
    },
    {
      nom: 'unknown types, missing records and non-module tables are skipped',
      tirage: {
        mutations: [
          { type: 'patch', table: T, id: 'r1' },
          { type: 'upsert', table: T },
          { type: 'upsert', table: 'comptes', record: { id: 'x', role: 'proprietaire' } },
          { type: 'delete', table: 'journal', id: 'j' },
          'texte',
        ],
      },
      applique: false,
      fiches: (f) => expect(f).toHaveLength(1),
      journal: [],
    },
    {
      nom: 'an empty comptes_maj changes nothing',
      tirage: { mutations: [], comptes_maj: [] },
      applique: false,
      fiches: (f) => expect(f).toHaveLength(1),
      journal: [],
      invitations: 1,
    },
    {
      nom: 'an empty invitations_maj empties the invitation list',
      tirage: { mutations: [], invitations_maj: [] },
      applique: false,
      fiches: (f) => expect(f).toHaveLength(1),
      journal: [],
      invitations: 0,
    },
  ];

  it.each(cas)('$nom', async (c) => {
    await enregistrerFiche(T, { id: 'r1', op_uuid: 'op-1', nom_client: 'Awa' }, 'proprietaire');
    await ecrireMeta(CLE_META_INVITATIONS, [{ code: '123456', statut: 'active' }]);
    const avant = (await journal()).length;
    const r = await appliquerChangements(c.tirage);
    expect(r.applique).toBe(c.applique);
    c.fiches(await listerFiches(T));
    expect((await journal()).slice(avant)).toEqual(c.journal);
    if (c.invitations !== undefined) expect(await lireMeta(CLE_META_INVITATIONS)).toHaveLength(c.invitations);
    expect((await lireMeta<{ en_attente: unknown[] }>(CLE_META_LAN_TIRAGE))?.en_attente).toEqual(c.tirage.mutations && (c.tirage.mutations as unknown[]).length ? [] : undefined);
    expect((await verifierJournal()).intact).toBe(true);
  });

  it('a pulled delete leaves a tombstone that the next snapshot carries', async () => {
    await enregistrerFiche(T, { id: 'r1', nom_client: 'Awa' }, 'proprietaire');
    await appliquerChangements({ mutations: [{ type: 'delete', table: T, id: 'r1', utilisateur: 'ali' }] });
    expect(await lireTombstones()).toMatchObject([{ table: T, id: 'r1', deleted_by: 'ali' }]);
    const snap = JSON.parse(await construireSnapshot(sources));
    expect(snap.tombstones).toMatchObject([{ table: T, id: 'r1' }]);
    expect(snap.tables[T]).toEqual([]);
  });

  it('a non-empty comptes_maj replaces the accounts whole', async () => {
    await ecrireCompte({ id: 'c1', identifiant: 'ali', pin_hash_hex: 'ancien', actif: true });
    const r = await appliquerChangements({ comptes_maj: [{ id: 'c1', identifiant: 'ali', pin_hash_hex: 'neuf' }] });
    expect(r.comptes).toHaveLength(1);
    expect(await listerComptes()).toEqual([{ id: 'c1', identifiant: 'ali', pin_hash_hex: 'neuf' }]);
  });

  it('a save that fails keeps the unapplied entries stored; the next cycle applies them once', async () => {
    const mutations = ['a', 'b', 'c'].map((id) => ({ type: 'upsert', table: T, record: { id, op_uuid: 'op-' + id, nom_client: id }, utilisateur: 'ali' }));
    panne.appels = 0;
    panne.auAppel = 2;
    await expect(appliquerChangements({ mutations })).rejects.toThrow('disque plein');
    panne.auAppel = 0;
    const lot = await lireMeta<{ en_attente: { record: { id: string } }[]; appliquees: string[] }>(CLE_META_LAN_TIRAGE);
    expect(lot?.en_attente.map((m) => m.record.id)).toEqual(['b', 'c']);
    expect(lot?.appliquees).toEqual(['op-a']);

    // The server's queue is empty now: the next pull brings nothing new.
    const r = await appliquerChangements({ mutations: [] });
    expect(r.applique).toBe(true);
    expect((await listerFiches(T)).map((f) => [f.id, f.version_enregistrement])).toEqual([
      ['a', 1],
      ['b', 1],
      ['c', 1],
    ]);
    expect((await journal()).filter((e) => e[1] === 'CREATION')).toHaveLength(3);
    expect(await lireMeta(CLE_META_LAN_TIRAGE)).toEqual({ en_attente: [], appliquees: ['op-a', 'op-b', 'op-c'] });
  });

  it('a window closed mid-batch resumes after the last entry its position row names, and a stale row is ignored', async () => {
    const mutations = ['a', 'b', 'c'].map((id) => ({ type: 'upsert', table: T, record: { id, op_uuid: 'op-' + id, nom_client: id }, utilisateur: 'ali' }));
    // The state a kill leaves after "a" was applied and its position written; the owner has edited "a" since.
    await enregistrerFiche(T, { id: 'a', op_uuid: 'op-proprietaire', nom_client: 'a modifiée' }, 'proprietaire');
    await ecrireMeta(CLE_META_LAN_TIRAGE, { en_attente: mutations, appliquees: [], serie: 's1' });
    await ecrireMeta(CLE_META_LAN_TIRAGE_POSITION, { serie: 's1', faites: 1 });
    await appliquerChangements({ mutations: [] });
    expect((await listerFiches(T)).map((f) => [f.id, f.nom_client])).toEqual([
      ['a', 'a modifiée'],
      ['b', 'b'],
      ['c', 'c'],
    ]);
    expect(await lireMeta(CLE_META_LAN_TIRAGE)).toEqual({ en_attente: [], appliquees: ['op-a', 'op-b', 'op-c'] });

    // A position row of another writing of the batch says nothing about this one.
    const d = { type: 'upsert', table: T, record: { id: 'd', op_uuid: 'op-d', nom_client: 'd' }, utilisateur: 'ali' };
    await ecrireMeta(CLE_META_LAN_TIRAGE, { en_attente: [d], appliquees: [], serie: 's2' });
    await appliquerChangements({ mutations: [] });
    expect((await listerFiches(T)).map((f) => f.id)).toContain('d');
  });

  it('applying a long batch tells the meta table\'s listeners nothing', async () => {
    const tables: string[] = [];
    const fin = surChangement((t) => tables.push(...t));
    const mutations = Array.from({ length: 30 }, (_, i) => ({ type: 'upsert', table: T, record: { id: 'x' + i, op_uuid: 'op-x' + i }, utilisateur: 'ali' }));
    await appliquerChangements({ mutations });
    fin();
    expect(tables.filter((t) => t === 'meta')).toEqual([]);
    expect(tables.filter((t) => t === T)).toHaveLength(30);
  });

  it('a batch handed over again after a server restart does not bring an old change back over a newer one', async () => {
    const cree = { type: 'upsert', table: T, record: { id: 'r1', op_uuid: 'op-1', nom_client: 'Awa' }, utilisateur: 'ali' };
    const efface = { type: 'delete', table: T, id: 'r2', op_uuid: 'op-2', utilisateur: 'ali' };
    await enregistrerFiche(T, { id: 'r2', nom_client: 'Ben' }, 'proprietaire');
    await appliquerChangements({ mutations: [cree, efface] });
    await enregistrerFiche(T, { id: 'r1', nom_client: 'Awa corrigée' }, 'proprietaire');
    const avant = (await journal()).length;
    expect((await appliquerChangements({ mutations: [cree, efface] })).applique).toBe(false);
    expect((await listerFiches(T)).map((f) => [f.id, f.nom_client, f.version_enregistrement])).toEqual([['r1', 'Awa corrigée', 2]]);
    expect((await journal()).length).toBe(avant);
  });
});
