import 'fake-indexeddb/auto';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { empreinteSha256 } from '../empreinte';
import { baseIsoleeParTest } from './test-outils';
import { base, table } from './base';
import { NB_PLAGES, lireMaillons } from './lectureJournal';
import {
  HASH_INITIAL,
  ajouterJournal,
  texteChaine,
  lireJournalRecent,
  verifierJournal,
  type EntreeJournal,
} from './journal';

// The check hashes lots in WebAssembly; where that is missing it falls back on the native digest.
const digestsEnLot = vi.hoisted(() => ({ coupes: false }));
vi.mock('../pbkdf2/empreintesLot', async (importOriginal) => {
  const vrai = await importOriginal<typeof import('../pbkdf2/empreintesLot')>();
  return { empreintesLot: (textes: readonly string[]) => (digestsEnLot.coupes ? Promise.resolve(undefined) : vrai.empreintesLot(textes)) };
});

baseIsoleeParTest();
afterEach(() => {
  vi.useRealTimers();
  digestsEnLot.coupes = false;
});

const entrees = () => table<EntreeJournal>('journal');
const dansLOrdre = async () => (await lireJournalRecent(1_000_000)).reverse();

async function cinqEntrees(): Promise<EntreeJournal[]> {
  for (let i = 0; i < 5; i++) await ajouterJournal(`u${i}`, 'CREATION', `t:${i}`, `version=${i}`);
  return dansLOrdre();
}

describe('journal chain', () => {
  it('verifies an empty journal and starts the chain at 64 zeros', async () => {
    expect(await verifierJournal()).toEqual({ intact: true, total: 0 });
    const premiere = await ajouterJournal('proprietaire', 'INITIALISATION', 'appareil_maitre', 'Atelier');
    expect(premiere.hash_precedent).toBe(HASH_INITIAL);
    expect(premiere.hash_courant).toMatch(/^[0-9a-f]{64}$/);
    expect(await verifierJournal()).toEqual({ intact: true, total: 1 });
  });

  // Each alteration of stored entries, and the position verification must report.
  const alterations: { nom: string; alterer: (l: EntreeJournal[]) => Promise<unknown>; index?: number }[] = [
    ...(['horodatage', 'utilisateur', 'action', 'cible', 'details'] as const).map((champ) => ({
      nom: `${champ} changed`,
      // A trailing character keeps the entry in its place in journal order.
      alterer: (l: EntreeJournal[]) => entrees().update(l[2].id, { [champ]: `${l[2][champ]}x` }),
      index: 2,
    })),
    { nom: 'hash_precedent changed', alterer: (l) => entrees().update(l[2].id, { hash_precedent: l[0].hash_courant }), index: 2 },
    { nom: 'hash_courant changed', alterer: (l) => entrees().update(l[2].id, { hash_courant: HASH_INITIAL }), index: 2 },
    { nom: 'middle entry deleted', alterer: (l) => entrees().delete(l[2].id), index: 2 },
    {
      nom: 'two entries swapped',
      alterer: async (l) => {
        await entrees().update(l[1].id, { horodatage: l[2].horodatage + '1' });
        await entrees().update(l[2].id, { horodatage: l[1].horodatage });
      },
      index: 1,
    },
    { nom: 'newest entries deleted', alterer: (l) => entrees().bulkDelete([l[3].id, l[4].id]) },
    // Outside the horodatage index: the check must still count and flag them.
    { nom: 'horodatage removed from the newest entry', alterer: (l) => entrees().update(l[4].id, { horodatage: undefined }), index: 4 },
    { nom: 'horodatage of the newest entry made a number', alterer: (l) => entrees().update(l[4].id, { horodatage: 7 as unknown as string }), index: 4 },
    { nom: 'horodatage removed from a middle entry', alterer: (l) => entrees().update(l[2].id, { horodatage: undefined }), index: 2 },
    {
      nom: 'undated entry added',
      alterer: (l) => entrees().add({ ...l[4], id: 'zz-ajoutee', horodatage: undefined as unknown as string, hash_precedent: l[4].hash_courant }),
      index: 5,
    },
  ];

  const chemins = [
    { chemin: 'lots hashed in WebAssembly', coupes: false },
    { chemin: 'native digests, without WebAssembly', coupes: true },
  ];
  it.each(chemins.flatMap((c) => alterations.map((a) => ({ ...a, ...c }))))('$nom ($chemin)', async ({ alterer, index, coupes }) => {
    digestsEnLot.coupes = coupes;
    const liste = await cinqEntrees();
    expect((await verifierJournal()).intact).toBe(true);
    await alterer(liste);
    const total = await entrees().count();
    expect(await verifierJournal()).toEqual(
      index === undefined ? { intact: true, total } : { intact: false, total, anomalieIndex: index },
    );
  });

  it('hashes a value containing "|" unchanged', async () => {
    const e = await ajouterJournal('u', 'MAJ_PARAMETRES', 'a|b', 'c|d');
    expect(e.hash_courant).toBe(empreinteSha256(`${HASH_INITIAL}|${e.horodatage}|u|MAJ_PARAMETRES|a|b|c|d`));
    expect(await verifierJournal()).toEqual({ intact: true, total: 1 });
  });

  it('keeps appends made within one millisecond, even concurrent ones, in order and verifiable', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2026-11-29T08:15:30.123Z'));
    for (let i = 0; i < 10; i++) await ajouterJournal('u', 'A', 'suite', String(i));
    await Promise.all(Array.from({ length: 20 }, (_, i) => ajouterJournal('u', 'B', 'parallele', String(i))));

    const liste = await dansLOrdre();
    expect(liste.slice(0, 10).map((e) => e.details)).toEqual(['0', '1', '2', '3', '4', '5', '6', '7', '8', '9']);
    expect(new Set(liste.map((e) => e.horodatage)).size).toBe(30);
    expect(liste[0].horodatage).toBe('2026-11-29T08:15:30.123Z');
    expect(await verifierJournal()).toEqual({ intact: true, total: 30 });
  });

  it('reads the newest entries first', async () => {
    const liste = await cinqEntrees();
    expect((await lireJournalRecent(3)).map((e) => e.id)).toEqual([liste[4].id, liste[3].id, liste[2].id]);
  });

  it('checks a journal larger than one read lot, whatever order the primary keys give', async () => {
    // Ids running against time: the primary-key read returns the chain backwards.
    const n = 12_001;
    let precedent = HASH_INITIAL;
    const lot: EntreeJournal[] = [];
    for (let i = 0; i < n; i++) {
      const e: EntreeJournal = {
        id: String(1e6 - i),
        horodatage: new Date(Date.UTC(2026, 0, 1) + i).toISOString(),
        utilisateur: 'u', action: 'CREATION', cible: `t:${i}`, details: 'version=1',
        hash_precedent: precedent, hash_courant: '',
      };
      e.hash_courant = empreinteSha256(texteChaine(e));
      precedent = e.hash_courant;
      lot.push(e);
    }
    await entrees().bulkAdd(lot);
    expect(await verifierJournal()).toEqual({ intact: true, total: n });
    await entrees().update(lot[n - 1].id, { details: 'falsifie' });
    expect(await verifierJournal()).toEqual({ intact: false, total: n, anomalieIndex: n - 1 });
    // 12,001 entries hashed twice in fake-indexeddb: seconds on a busy shared machine.
  }, 30_000);

  it('reads every entry whatever its key, each in one range only, and finds a fault among them', async () => {
    // Keys on both sides of every cut and outside the texts: numbers before, arrays after.
    const ids: (string | number | string[])[] = [
      5, -1, '', '!', '0', '07z', '08', '0f', '1', '18', '3', '7z', '8', '87', '88', 'F0', 'a0', 'e', 'ef', 'f', 'f8', 'ff', 'zz', 'é', '\uffff',
      ['x'], ['0', 'a'],
    ];
    let precedent = HASH_INITIAL;
    const chaine: EntreeJournal[] = ids.map((id, i) => {
      const e = {
        id: id as string,
        horodatage: new Date(Date.UTC(2026, 0, 1) + i).toISOString(),
        utilisateur: 'u', action: 'CREATION', cible: `t:${i}`, details: 'version=1',
        hash_precedent: precedent, hash_courant: '',
      };
      e.hash_courant = empreinteSha256(texteChaine(e));
      precedent = e.hash_courant;
      return e;
    });
    await entrees().bulkAdd(chaine);
    // Each range alone: together they hold every entry exactly once.
    const db = base().backendDB();
    const lus: string[] = [];
    for (let k = 0; k < NB_PLAGES; k++) lus.push(...(await lireMaillons(db, 'journal', k, k + 1)).map((m) => m.id));
    expect(lus.sort()).toEqual(ids.map(String).sort());
    expect(await verifierJournal()).toEqual({ intact: true, total: ids.length });
    await entrees().update(chaine[19].id, { details: 'falsifie' });
    expect(await verifierJournal()).toEqual({ intact: false, total: ids.length, anomalieIndex: 19 });
  });
});
