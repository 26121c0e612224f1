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
  surChangement,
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
    const arret = surChangement((t) => cache.marquer(t));
    try {
      const envoyer = async () => {
        const d = await cache.difference();
        d.confirmer();
        return Object.keys(JSON.parse(d.json)).filter((k) => !k.startsWith('app_') && k !== 'identifiant_paquet');
      };
      expect(await envoyer()).toEqual(['tables', 'comptes', 'invitations', 'tombstones', 'structure']);
      expect((await cache.difference()).json).toBe('{}');
      await enregistrerFiche(T, { nom_client: 'Awa' }, 'u');
      expect(await envoyer()).toEqual(['tables']);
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
