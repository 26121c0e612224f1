import 'fake-indexeddb/auto';
import { describe, expect, it } from 'vitest';
import { CLE_META_TOMBSTONES } from '../cles';
import { baseIsoleeParTest } from './test-outils';
import { base } from './base';
import { enregistrerFiche, enregistrerFiches, lireFichesRecentes, listerFiches, supprimerFiches } from './fiches';
import { surChangement, type DetailsChangement } from '../changements';
import { lireJournalRecent, verifierJournal, type EntreeJournal } from './journal';
import { appliquerTombstones, lireTombstones, type Tombstone } from './tombstones';
import { ecrireMeta, lireMeta } from './acces';

const T = 'reparations_atelier';
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

baseIsoleeParTest();

const journal = async () => (await lireJournalRecent(10_000)).reverse();
const resume = (e: EntreeJournal) => `${e.utilisateur} ${e.action} ${e.cible} ${e.details}`;
const tombstone = (table: string, id: string, deleted_at = '2026-01-01T00:00:00.000Z'): Tombstone => ({
  table,
  id,
  deleted_at,
  deleted_by: 'autre',
});

describe('enregistrerFiche', () => {
  it('creates version 1, then modifies into version 2, journalling each', async () => {
    const v1 = await enregistrerFiche(T, { nom_client: 'Awa', quantite: 2 }, 'gerant');
    expect(v1.id).toMatch(UUID);
    expect(v1.op_uuid).toMatch(UUID);
    expect(v1).toMatchObject({ version_enregistrement: 1, est_formation: false, nom_client: 'Awa' });
    expect(v1.cree_le).toBe(v1.modifie_le);
    expect(v1.cree_le).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);

    const v2 = await enregistrerFiche(T, { id: v1.id, nom_client: 'Awa B.' }, 'gerant');
    expect(v2).toMatchObject({ version_enregistrement: 2, cree_le: v1.cree_le, quantite: 2, nom_client: 'Awa B.' });
    expect(v2.modifie_le >= v1.modifie_le).toBe(true);
    expect(v2.op_uuid).not.toBe(v1.op_uuid);

    expect((await journal()).map(resume)).toEqual([
      `gerant CREATION ${T}:${v1.id} version=1`,
      `gerant MODIFICATION ${T}:${v1.id} version=2`,
    ]);
    expect(await listerFiches(T)).toEqual([v2]);
  });

  it('applies an operation delivered twice only once', async () => {
    const premiere = await enregistrerFiche(T, { id: 'f1', op_uuid: 'op-1', nom_client: 'A' }, 'u');
    const seconde = await enregistrerFiche(T, { id: 'f1', op_uuid: 'op-1', nom_client: 'B' }, 'u');
    expect(seconde).toEqual(premiere);
    expect(await listerFiches(T)).toEqual([premiere]);
    expect(await journal()).toHaveLength(1);
  });

  it("ignores the caller's version and creation time", async () => {
    const v1 = await enregistrerFiche(T, { id: 'f1' }, 'u');
    await enregistrerFiche(T, { id: 'f1' }, 'u');
    const v3 = await enregistrerFiche(
      T,
      { id: 'f1', version_enregistrement: 7, cree_le: '1999-01-01T00:00:00.000Z', modifie_le: 'x' },
      'u',
    );
    expect(v3.version_enregistrement).toBe(3);
    expect(v3.cree_le).toBe(v1.cree_le);
    expect(v3.modifie_le).not.toBe('x');
  });

  it('saves in training mode without journal and keeps the tombstone until a normal save', async () => {
    await enregistrerFiche(T, { id: 'f1' }, 'u');
    await supprimerFiches(T, ['f1'], 'u');
    const avant = await journal();

    const formation = await enregistrerFiche(T, { id: 'f1', nom_client: 'Essai' }, 'u', true);
    expect(formation).toMatchObject({ est_formation: true, version_enregistrement: 1 });
    expect(await journal()).toEqual(avant);
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['f1']);

    const normale = await enregistrerFiche(T, { id: 'f1' }, 'u');
    expect(normale).toMatchObject({ est_formation: false, version_enregistrement: 2 });
    expect(await lireTombstones()).toEqual([]);
    expect(resume((await journal()).at(-1)!)).toBe(`u MODIFICATION ${T}:f1 version=2`);
  });

  it('leaves a tombstone value that is not a list untouched', async () => {
    await ecrireMeta(CLE_META_TOMBSTONES, { pas: 'une liste' });
    await enregistrerFiche(T, { id: 'f1' }, 'u');
    expect(await lireMeta(CLE_META_TOMBSTONES)).toEqual({ pas: 'une liste' });
    expect(await lireTombstones()).toEqual([]);
  });
});

describe('enregistrerFiches', () => {
  it('saves a lot as the save saves each record, in order, with one change event', async () => {
    await enregistrerFiche(T, { id: 'f2', nom_client: 'Avant' }, 'u');
    await supprimerFiches(T, ['f3'], 'u');
    const evenements: DetailsChangement[] = [];
    const arret = surChangement((_t, details) => evenements.push(details));
    const ecrites = await enregistrerFiches(
      T,
      [{ id: 'f1', nom_client: 'A' }, { id: 'f2', nom_client: 'B' }, { id: 'f1', nom_client: 'A bis' }, { id: 'f3' }],
      'g',
    );
    arret();
    expect(ecrites.map((f) => `${f.id} v${f.version_enregistrement}`)).toEqual(['f1 v1', 'f2 v2', 'f1 v2', 'f3 v1']);
    expect((await journal()).slice(2).map(resume)).toEqual([
      `g CREATION ${T}:f1 version=1`,
      `g MODIFICATION ${T}:f2 version=2`,
      `g MODIFICATION ${T}:f1 version=2`,
      `g CREATION ${T}:f3 version=1`,
    ]);
    expect((await verifierJournal()).intact).toBe(true);
    expect(await lireTombstones()).toEqual([]);
    // A record written twice in the lot reaches listeners once, in its last version.
    expect(evenements).toHaveLength(1);
    expect(evenements[0].get(T)!.ecrites.map((f) => `${f.id} ${f.nom_client}`).sort()).toEqual(['f1 A bis', 'f2 B', 'f3 undefined']);
    expect((await listerFiches(T)).map((f) => f.nom_client)).toEqual(['A bis', 'B', undefined]);
  });
});

describe('a failure inside a save', () => {
  // Each case makes one step of the save throw; nothing of it may remain.
  const pannes: { nom: string; table?: string; installer?: () => void }[] = [
    {
      nom: 'journal append',
      installer: () =>
        base().table('journal').hook('creating', () => {
          throw new Error('panne journal');
        }),
    },
    {
      nom: 'tombstone list write',
      installer: () =>
        base().table('meta').hook('updating', () => {
          throw new Error('panne meta');
        }),
    },
    { nom: 'table that is not a module table', table: 'comptes' },
  ];

  it.each(pannes)('$nom leaves record, tombstones and journal untouched', async ({ table, installer }) => {
    const v1 = await enregistrerFiche(T, { id: 'f1', nom_client: 'Avant' }, 'u');
    await ecrireMeta(CLE_META_TOMBSTONES, [tombstone(T, 'f1'), tombstone(T, 'f2')]);
    const journalAvant = await journal();
    installer?.();

    await expect(enregistrerFiche(table ?? T, { id: 'f1', nom_client: 'Après' }, 'u')).rejects.toThrow();

    expect(await listerFiches(T)).toEqual([v1]);
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['f1', 'f2']);
    expect(await journal()).toEqual(journalAvant);
    expect((await verifierJournal()).intact).toBe(true);
  });
});

describe('supprimerFiches', () => {
  it('tombstones each id with one time, journals once, and keeps a re-deleted id in its place', async () => {
    for (const id of ['a', 'b', 'c']) await enregistrerFiche(T, { id }, 'u');
    expect(await supprimerFiches(T, ['a', 'b', 'absente'], 'gerant')).toBe(3);

    expect((await listerFiches(T)).map((f) => f.id)).toEqual(['c']);
    const premieres = await lireTombstones();
    expect(premieres.map((t) => [t.table, t.id, t.deleted_by])).toEqual([
      [T, 'a', 'gerant'],
      [T, 'b', 'gerant'],
      [T, 'absente', 'gerant'],
    ]);
    expect(new Set(premieres.map((t) => t.deleted_at)).size).toBe(1);
    expect(resume((await journal()).at(-1)!)).toBe(`gerant SUPPRESSION_GROUPEE ${T} nb=3`);

    await new Promise((r) => setTimeout(r, 5));
    await supprimerFiches(T, ['c', 'a'], 'u2');
    const ensuite = await lireTombstones();
    expect(ensuite.map((t) => t.id)).toEqual(['a', 'b', 'absente', 'c']);
    expect(ensuite[0].deleted_at > premieres[0].deleted_at).toBe(true);
    expect(ensuite[0].deleted_by).toBe('u2');
  });

  it('writes and journals nothing for an empty list', async () => {
    expect(await supprimerFiches(T, [], 'u')).toBe(0);
    expect(await journal()).toEqual([]);
    expect(await lireMeta(CLE_META_TOMBSTONES)).toBeUndefined();
  });

  it('drops the oldest-entered tombstone beyond 2000', async () => {
    const pleines = Array.from({ length: 2000 }, (_, i) => tombstone(T, `t${i}`));
    await ecrireMeta(CLE_META_TOMBSTONES, pleines);
    await supprimerFiches(T, ['t5'], 'u'); // known pair: replaced in place, nothing dropped
    expect((await lireTombstones()).map((t) => t.id).slice(0, 2)).toEqual(['t0', 't1']);
    await supprimerFiches(T, ['nouvelle'], 'u');
    const liste = await lireTombstones();
    expect(liste).toHaveLength(2000);
    expect(liste[0].id).toBe('t1');
    expect(liste.at(-1)!.id).toBe('nouvelle');
  });
});

describe('appliquerTombstones', () => {
  const cas: { nom: string; recus: Tombstone[]; supprimees: number; restantes: string[] }[] = [
    { nom: 'empty list', recus: [], supprimees: 0, restantes: ['a', 'b'] },
    { nom: 'table that is not a module table', recus: [tombstone('comptes', 'a')], supprimees: 0, restantes: ['a', 'b'] },
    { nom: 'ids not stored', recus: [tombstone(T, 'x'), tombstone(T, 'y')], supprimees: 0, restantes: ['a', 'b'] },
    { nom: 'empty id', recus: [tombstone(T, '')], supprimees: 0, restantes: ['a', 'b'] },
    { nom: 'stored ids', recus: [tombstone(T, 'a'), tombstone(T, 'x'), tombstone(T, 'b')], supprimees: 2, restantes: [] },
  ];

  it.each(cas)('$nom', async ({ recus, supprimees, restantes }) => {
    await enregistrerFiche(T, { id: 'a' }, 'u');
    await enregistrerFiche(T, { id: 'b' }, 'u');
    const journalAvant = await journal();

    expect(await appliquerTombstones(recus, 'sync')).toBe(supprimees);

    expect((await listerFiches(T)).map((f) => f.id)).toEqual(restantes);
    // Every received tombstone joins the list, even those passed over.
    expect(await lireTombstones()).toEqual(recus);
    const ajouts = (await journal()).slice(journalAvant.length).map(resume);
    expect(ajouts).toEqual(supprimees > 0 ? [`sync SYNC_TOMBSTONES sync_locale nb=${supprimees}`] : []);
  });
});

describe('lireFichesRecentes', () => {
  const REP = 'reparations_atelier';
  // Raw puts: creation times as given, ties and a record without one included.
  const poser = (fiches: Record<string, unknown>[]) => base().table(REP).bulkPut(fiches);
  const cree = (id: string, minute: number | null) => ({ id, ...(minute === null ? {} : { cree_le: new Date(Date.UTC(2026, 0, 1, 0, minute)).toISOString() }) });
  const ids = (fiches: { id: unknown }[]) => fiches.map((f) => f.id);

  it.each([
    ['an empty table', [], 3],
    ['fewer records than asked', [cree('a', 1), cree('b', 2)], 3],
    ['exactly as many', [cree('a', 1), cree('b', 2), cree('c', 3)], 3],
    ['more, the cut inside a tie', [cree('a', 1), cree('b', 2), cree('d', 2), cree('c', 2), cree('e', 3)], 3],
    ['one asked', [cree('a', 1), cree('b', 5), cree('c', 3)], 1],
    ['a record without a creation time, never listed', [cree('a', 1), cree('z', null), cree('b', 2)], 5],
  ])('%s: the newest first, ties by id from the last, as a cursor going back gives them', async (_, fiches, n) => {
    await poser(fiches);
    const attendu = await base().table(REP).orderBy('cree_le').reverse().limit(n).toArray();
    expect(ids(await lireFichesRecentes(REP, n))).toEqual(ids(attendu));
  });
});
