import 'fake-indexeddb/auto';
import { describe, expect, it } from 'vitest';

import {
  CLE_META_INVITATIONS,
  CLE_PARAMETRE_STRUCTURE,
  MODULES,
  PROFIL_PAR_DEFAUT,
  ecrireCompte,
  ecrireMeta,
  ecrireParametre,
  enregistrerFiche,
  fusionnerProfil,
  restaurerDonnees,
  signalerChangement,
  surChangement,
  type DetailTable,
  type FicheModule,
} from '../records';
import { baseIsoleeParTest } from '../records/stockage/test-outils';
import { SnapshotEnCache, construireSnapshot, partiesTouchees } from './snapshot';

baseIsoleeParTest();
const T = 'reparations_atelier';
const profilSession = { ...fusionnerProfil({}), nomOrganisme: 'Profil de session' };
const memoire = [{ code: '000001', expire_le: '2026-12-14T10:15:00.000Z', statut: 'active' }];
const sources = { profil: () => profilSession, invitations: () => memoire };

describe('construireSnapshot', () => {
  it('carries every module table without training records, and the product constants', async () => {
    await enregistrerFiche(T, { id: 'vrai', nom_client: 'Awa' }, 'u');
    await enregistrerFiche(T, { id: 'exercice', nom_client: 'Stagiaire' }, 'u', true);
    await ecrireCompte({ id: 'c1', identifiant: 'patron' });
    const s = JSON.parse(await construireSnapshot(sources));
    expect(Object.keys(s.tables)).toEqual(MODULES.map((m) => m.table));
    expect(s.tables[T].map((f: { id: string }) => f.id)).toEqual(['vrai']);
    expect(s.comptes).toEqual([{ id: 'c1', identifiant: 'patron' }]);
    expect(s.tombstones).toEqual([]);
    expect([s.app_nom, s.app_version, s.identifiant_paquet]).toEqual(['TALVEN Atelier Mobile Pro', '1.0.1', 'com.talven.atelier_mobile']);
  });

  const casSources: { nom: string; preparer: () => Promise<unknown>; invitations: unknown; nomOrganisme: string }[] = [
    {
      nom: 'nothing stored: the session profile and the invitations in memory, expire_le_ms from expire_le',
      preparer: async () => undefined,
      invitations: [{ code: '000001', expire_le: '2026-12-14T10:15:00.000Z', expire_le_ms: Date.parse('2026-12-14T10:15:00.000Z'), statut: 'active' }],
      nomOrganisme: 'Profil de session',
    },
    {
      nom: 'stored: the stored list (its own expire_le_ms kept) and the stored profile over the defaults',
      preparer: async () => {
        await ecrireMeta(CLE_META_INVITATIONS, [
          { code: '000002', expire_le: '2026-12-14T10:15:00.000Z', expire_le_ms: 42 },
          { code: '000003', expire_le: '2026-12-14T10:30:00.000Z' },
        ]);
        await ecrireParametre(CLE_PARAMETRE_STRUCTURE, { nomOrganisme: 'Atelier Awa' });
      },
      invitations: [
        { code: '000002', expire_le: '2026-12-14T10:15:00.000Z', expire_le_ms: 42 },
        { code: '000003', expire_le: '2026-12-14T10:30:00.000Z', expire_le_ms: Date.parse('2026-12-14T10:30:00.000Z') },
      ],
      nomOrganisme: 'Atelier Awa',
    },
  ];
  it.each(casSources)('$nom', async (c) => {
    await c.preparer();
    const s = JSON.parse(await construireSnapshot(sources));
    expect(s.invitations).toEqual(c.invitations);
    expect(s.structure.nomOrganisme).toBe(c.nomOrganisme);
    // Members the stored profile lacks come from the defaults.
    expect(s.structure.devise).toBe(PROFIL_PAR_DEFAUT.devise);
  });
});

describe('publication of the changed parts only', () => {
  it('sends everything once, then "{}" until a write names a part, then only that part', async () => {
    const cache = new SnapshotEnCache(sources);
    const arret = surChangement((t, d) => cache.marquer(t, d));
    try {
      const envoyer = async () => {
        const d = await cache.difference();
        d.confirmer();
        return Object.keys(JSON.parse(d.json)).filter((k) => !k.startsWith('app_') && k !== 'identifiant_paquet');
      };
      expect(await envoyer()).toEqual(['tables', 'comptes', 'invitations', 'tombstones', 'structure']);
      expect((await cache.difference()).json).toBe('{}');
      await enregistrerFiche(T, { nom_client: 'Awa' }, 'u');
      expect(await envoyer()).toEqual(['changements']);
      await ecrireParametre(CLE_PARAMETRE_STRUCTURE, { nomOrganisme: 'X' });
      expect(await envoyer()).toEqual(['structure']);
      expect(await envoyer()).toEqual([]);
    } finally {
      arret();
    }
  });

  it('a part not confirmed (publication failed) is sent again', async () => {
    const cache = new SnapshotEnCache(sources);
    (await cache.difference()).confirmer();
    cache.marquer(['comptes']);
    await cache.difference(); // lost on the way
    expect(Object.keys(JSON.parse((await cache.difference()).json))).toContain('comptes');
  });

  it.each([
    [[T], ['tables']],
    [['comptes'], ['comptes']],
    [['meta'], ['invitations', 'tombstones']],
    [['parametres'], ['structure']],
    [['journal', 'formation'], []],
  ])('store tables %j touch the parts %j', (tables, parties) => {
    expect([...partiesTouchees(tables)].sort()).toEqual([...parties].sort());
  });
});

describe('change events → publication', () => {
  const f = (id: string, extra: Partial<FicheModule> = {}) => ({ id, version_enregistrement: 1, ...extra }) as FicheModule;
  type Evenement = [string[], Map<string, DetailTable>];
  const ev = (detail?: Partial<DetailTable>, table = T): Evenement => [
    [table],
    detail ? new Map([[table, { ecrites: [], supprimees: [], ...detail }]]) : new Map(),
  ];
  const S = 'stock_pieces_smartphones';
  const cas: { nom: string; evenements: Evenement[]; attendu: unknown }[] = [
    { nom: 'one record written', evenements: [ev({ ecrites: [f('a')] })], attendu: { changements: { [T]: { ecrites: [f('a')] } } } },
    { nom: 'a training record is never published', evenements: [ev({ ecrites: [f('x', { est_formation: true })] })], attendu: {} },
    {
      nom: 'training and real records in one event: only the real one',
      evenements: [ev({ ecrites: [f('x', { est_formation: true }), f('b')] })],
      attendu: { changements: { [T]: { ecrites: [f('b')] } } },
    },
    { nom: 'a group delete', evenements: [ev({ supprimees: ['a', 'b'] })], attendu: { changements: { [T]: { supprimees: ['a', 'b'] } } } },
    {
      nom: 'N writes pulled in one batch: one publication of the N records, the last version of each',
      evenements: [ev({ ecrites: [f('a')] }), ev({ ecrites: [f('b')] }), ev({ ecrites: [f('a', { version_enregistrement: 2 })] })],
      attendu: { changements: { [T]: { ecrites: [f('a', { version_enregistrement: 2 }), f('b')] } } },
    },
    { nom: 'written then removed', evenements: [ev({ ecrites: [f('a')] }), ev({ supprimees: ['a'] })], attendu: { changements: { [T]: { supprimees: ['a'] } } } },
    { nom: 'removed then written again', evenements: [ev({ supprimees: ['a'] }), ev({ ecrites: [f('a')] })], attendu: { changements: { [T]: { ecrites: [f('a')] } } } },
    {
      nom: 'two tables',
      evenements: [ev({ ecrites: [f('a')] }), ev({ supprimees: ['s'] }, S)],
      attendu: { changements: { [T]: { ecrites: [f('a')] }, [S]: { supprimees: ['s'] } } },
    },
    { nom: 'an event without details (a restore): the tables whole', evenements: [ev({ ecrites: [f('a')] }), ev()], attendu: 'tables' },
  ];
  it.each(cas)('$nom', async (c) => {
    const cache = new SnapshotEnCache(sources);
    const arret = surChangement((t, d) => cache.marquer(t, d));
    try {
      (await cache.difference()).confirmer();
      for (const [tables, details] of c.evenements) signalerChangement(tables, details);
      const d = await cache.difference();
      d.confirmer();
      const publie = JSON.parse(d.json);
      if (c.attendu === 'tables') {
        expect(Object.keys(publie)).toContain('tables');
        expect(publie.changements).toBeUndefined();
      } else expect(publie).toEqual(c.attendu);
      expect((await cache.difference()).json).toBe('{}');
    } finally {
      arret();
    }
  });

  it('changes refused or lost on the way: the next publication carries the tables whole', async () => {
    const cache = new SnapshotEnCache(sources);
    (await cache.difference()).confirmer();
    cache.marquer([T], new Map([[T, { ecrites: [f('a')], supprimees: [] }]]));
    expect(JSON.parse((await cache.difference()).json).changements).toBeDefined(); // never confirmed
    expect(Object.keys(JSON.parse((await cache.difference()).json))).toContain('tables');
    cache.marquer([T], new Map([[T, { ecrites: [f('b')], supprimees: [] }]]));
    await cache.difference();
    cache.echec();
    expect(Object.keys(JSON.parse((await cache.difference()).json))).toContain('tables');
  });
});

describe('the whole tables, read in lots', () => {
  it('carries every real record across lot boundaries, in key order, and tells how many were read', async () => {
    const fiches = Array.from({ length: 4500 }, (_, i) => ({
      id: 'f' + String(i).padStart(5, '0'),
      version_enregistrement: 1,
      nom_client: 'Client ' + i,
      est_formation: i % 1000 === 999,
    }));
    await restaurerDonnees({ [T]: fiches }, 'u');
    const lues: number[] = [];
    const s = JSON.parse(await new SnapshotEnCache(sources).complet((n) => lues.push(n)));
    expect(s.tables[T]).toEqual(fiches.filter((f) => !f.est_formation));
    expect(lues.at(-1)).toBe(4500);
    expect(lues).toEqual([...lues].sort((a, b) => a - b));
  });
});
