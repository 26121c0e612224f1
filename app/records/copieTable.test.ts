import 'fake-indexeddb/auto';
import { describe, expect, it } from 'vitest';
import type { FicheModule } from './catalogue-types';
import { abonnerCopie, appliquerDetail, lireCopie, prelirePremiersLots, PREMIER_LOT, type EtatCopie } from './copieTable';
import { base } from './stockage/base';
import { enregistrerFiche, enregistrerFiches, listerFiches, supprimerFiches } from './stockage/fiches';
import { fusionnerPaquet, restaurerDonnees } from './stockage/sauvegarde';
import { appliquerTombstones } from './stockage/tombstones';
import { baseIsoleeParTest } from './stockage/test-outils';

const REP = 'reparations_atelier';

baseIsoleeParTest();

const fiche = (id: string, modifie: string, extra: Record<string, unknown> = {}): FicheModule => ({
  id,
  op_uuid: `op-${id}`,
  version_enregistrement: 1,
  cree_le: modifie,
  modifie_le: modifie,
  est_exemple: false,
  est_formation: false,
  ...extra,
});
const jour = (n: number) => new Date(Date.UTC(2026, 0, 1) + n * 60_000).toISOString();

/** Follows a copy; `attendre` resolves with the first state that passes the test. */
function suivre(table: string, formation = false) {
  const etats: EtatCopie[] = [];
  let attente: { test: (e: EtatCopie) => boolean; ok: (e: EtatCopie) => void } | null = null;
  const arret = abonnerCopie(table, formation, (e) => {
    etats.push(e);
    if (attente?.test(e)) {
      attente.ok(e);
      attente = null;
    }
  });
  return {
    etats,
    arret,
    get dernier() {
      return etats[etats.length - 1];
    },
    attendre: (test: (e: EtatCopie) => boolean) =>
      new Promise<EtatCopie>((ok) => {
        const e = etats[etats.length - 1];
        if (e && test(e)) ok(e);
        else attente = { test, ok };
      }),
  };
}
const ids = (e: EtatCopie) => e.fiches.map((f) => f.id);

async function semer(n: number): Promise<void> {
  await base().table(REP).bulkPut(Array.from({ length: n }, (_, i) => fiche(`f${String(i).padStart(4, '0')}`, jour(i))));
}

describe('kept copy of a module table', () => {
  it('shows the newest records first, then the whole table newest change first', async () => {
    await semer(PREMIER_LOT * 2 + 5);
    const copie = suivre(REP);
    const complete = await copie.attendre((e) => e.complete);
    const premier = copie.etats.find((e) => e.fiches.length > 0)!;
    expect(premier.complete).toBe(false);
    expect(ids(premier)).toEqual(ids(complete).slice(0, PREMIER_LOT));
    expect(complete.fiches).toHaveLength(PREMIER_LOT * 2 + 5);
    expect(complete.fiches[0].id).toBe(`f${String(PREMIER_LOT * 2 + 4).padStart(4, '0')}`);
    copie.arret();
  });

  it('holds every record whatever its id: each part of the key space is read once', async () => {
    // Around and on each cut of the key space, and keys that are no UUIDs at all.
    const cles: (string | number)[] = [
      7, '', '0', '3zz', '4', '40', '7ff', '8', '8-', 'bzz', 'c', 'c0', 'ffff', 'g', 'Z', 'z', 'écran',
      ...Array.from({ length: 40 }, (_, i) => `${i.toString(16)}${'0'.repeat(7)}-aaaa`),
    ];
    await base().table(REP).bulkPut(cles.map((id, i) => fiche(id as string, jour(i))));
    const copie = suivre(REP);
    const complete = await copie.attendre((e) => e.complete);
    expect([...ids(complete)].sort()).toEqual([...cles].sort());
    expect(new Set(ids(complete)).size).toBe(cles.length);
    copie.arret();
  });

  it('orders records read in several ranges as one stable sort would: newest first, equal times in key order', async () => {
    const cles = Array.from({ length: 64 }, (_, i) => `${'0123456789abcdef'[(i * 7) % 16]}${String(i).padStart(3, '0')}-x`);
    // Four change times only, so that most records tie with others of other ranges.
    const fiches = cles.map((id, i) => fiche(id, jour(i % 4)));
    await base().table(REP).bulkPut(fiches);
    const copie = suivre(REP);
    const complete = await copie.attendre((e) => e.complete);
    const attendu = [...fiches].sort((a, b) => (a.modifie_le < b.modifie_le ? 1 : a.modifie_le > b.modifie_le ? -1 : a.id < b.id ? -1 : 1));
    expect(ids(complete)).toEqual(attendu.map((f) => f.id));
    copie.arret();
  });

  it('shows a first screenful read ahead at once, unless the table changed since', async () => {
    await semer(PREMIER_LOT + 20);
    await base().table(REP).put(fiche('entrainement', jour(5000), { est_formation: true }));
    const pause = () => new Promise((r) => setTimeout(r, 20));
    const attendreCopie = async () => {
      for (let i = 0; i < 100 && !lireCopie(REP, false); i++) await pause();
      return lireCopie(REP, false);
    };
    const newest = (n: number, haut: number) => Array.from({ length: n }, (_, i) => `f${String(haut - i).padStart(4, '0')}`);

    // A write after the lot was read drops it: a screen would otherwise show it without the new record.
    prelirePremiersLots([REP]);
    await pause();
    await enregistrerFiche(REP, { id: 'nouvelle', nom_client: 'Après la lecture' }, 'u');
    expect(lireCopie(REP, false)).toBeUndefined();

    prelirePremiersLots([REP]);
    const lu = await attendreCopie();
    expect(lu?.complete).toBe(false);
    // The newest real records, newest first; the training one is not among them.
    expect(lu!.fiches.map((f) => f.id)).toEqual(['nouvelle', ...newest(PREMIER_LOT - 2, PREMIER_LOT + 19)]);
    const copie = suivre(REP);
    expect(copie.etats[0]).toBe(lu);
    const complete = await copie.attendre((e) => e.complete);
    expect(complete.fiches).toHaveLength(PREMIER_LOT + 21);
    copie.arret();
  });

  it('a first screenful taken up by a screen and changed before it follows is not shown stale', async () => {
    await semer(10);
    prelirePremiersLots([REP]);
    let lu: EtatCopie | undefined;
    for (let i = 0; i < 100 && !(lu = lireCopie(REP, false)); i++) await new Promise((r) => setTimeout(r, 20));
    expect(lu!.fiches).toHaveLength(10);
    await enregistrerFiche(REP, { id: 'nouvelle' }, 'u');
    // Emptied if its whole read had not come in yet, patched if it had: never the lot without the write.
    const apres = lireCopie(REP, false)!;
    expect(apres.fiches.length === 0 || ids(apres)[0] === 'nouvelle').toBe(true);
    const copie = suivre(REP);
    const complete = await copie.attendre((e) => e.complete);
    expect(ids(complete)[0]).toBe('nouvelle');
    expect(complete.fiches).toHaveLength(11);
    copie.arret();
  });

  it('takes in what another writer saves or deletes without reading the table again', async () => {
    await semer(10);
    const copie = suivre(REP);
    const avant = await copie.attendre((e) => e.complete);

    const ecrite = await enregistrerFiche(REP, { id: 'autre', nom_client: 'Écrit ailleurs' }, 'collab_wifi');
    expect(copie.dernier.fiches[0]).toEqual(ecrite);
    // The untouched records are the very objects held before: nothing was read again.
    expect(copie.dernier.fiches[1]).toBe(avant.fiches[0]);

    await enregistrerFiche(REP, { id: 'f0003', nom_client: 'Modifiée' }, 'u');
    expect(ids(copie.dernier).slice(0, 2)).toEqual(['f0003', 'autre']);
    expect(copie.dernier.fiches.filter((f) => f.id === 'f0003')).toHaveLength(1);

    await supprimerFiches(REP, ['autre', 'f0005'], 'u');
    await appliquerTombstones([{ table: REP, id: 'f0001', deleted_at: 'd', deleted_by: 'x' }], 'u');
    expect(ids(copie.dernier)).not.toContain('autre');
    expect(ids(copie.dernier)).not.toContain('f0005');
    expect(ids(copie.dernier)).not.toContain('f0001');
    expect(copie.dernier.fiches).toHaveLength(8);
    expect(copie.dernier.fiches[1]).toBe(avant.fiches[0]);
    copie.arret();
  });

  it('keeps each mode apart: a record saved in the other mode leaves the copy', async () => {
    const reelle = suivre(REP, false);
    const formation = suivre(REP, true);
    await reelle.attendre((e) => e.complete);
    await formation.attendre((e) => e.complete);
    await enregistrerFiche(REP, { id: 'a' }, 'u');
    expect(ids(reelle.dernier)).toEqual(['a']);
    await enregistrerFiche(REP, { id: 'a' }, 'u', true);
    expect(ids(reelle.dernier)).toEqual([]);
    expect(ids(formation.dernier)).toEqual(['a']);
    reelle.arret();
    formation.arret();
  });

  it('is kept across visits and follows the store while no screen shows it', async () => {
    await semer(3);
    const premiere = suivre(REP);
    await premiere.attendre((e) => e.complete);
    premiere.arret();

    await enregistrerFiche(REP, { id: 'pendant' }, 'u');
    await supprimerFiches(REP, ['f0000'], 'u');

    const seconde = suivre(REP);
    // At once, complete, before any read.
    expect(seconde.etats[0].complete).toBe(true);
    expect(ids(seconde.etats[0])).toEqual(['pendant', 'f0002', 'f0001']);
    seconde.arret();
  });

  it('reads the table again after a write that does not say what it changed (a restore)', async () => {
    await semer(3);
    const copie = suivre(REP);
    await copie.attendre((e) => e.complete && e.fiches.length === 3);
    await restaurerDonnees({ [REP]: [fiche('r1', jour(1)), fiche('r2', jour(2))] }, 'u');
    const relue = await copie.attendre((e) => e.complete && e.fiches.length === 2);
    expect(ids(relue)).toEqual(['r2', 'r1']);
    copie.arret();
  });

  it('does not lose a write made while it is being read', async () => {
    await semer(PREMIER_LOT * 3);
    const copie = suivre(REP);
    await copie.attendre((e) => e.fiches.length > 0);
    await enregistrerFiche(REP, { id: 'pendant-la-lecture' }, 'u');
    const complete = await copie.attendre((e) => e.complete && e.fiches.some((f) => f.id === 'pendant-la-lecture'));
    expect(complete.fiches).toHaveLength(PREMIER_LOT * 3 + 1);
    copie.arret();
  });

  it('places a merged record by its own change time, not first', async () => {
    await semer(5);
    const copie = suivre(REP);
    await copie.attendre((e) => e.complete);
    await fusionnerPaquet({ tables: { [REP]: [fiche('ancienne', jour(1) + 'x')] } }, 'u');
    expect(ids(copie.dernier)).toEqual(['f0004', 'f0003', 'f0002', 'ancienne', 'f0001', 'f0000']);
    copie.arret();
  });
});

/** The list a full read of the table gives: newest change first, equals in primary-key order. */
const relue = async (formation = false) =>
  (await listerFiches(REP))
    .filter((f) => (f.est_formation === true) === formation)
    .sort((a, b) => (String(a.modifie_le) < String(b.modifie_le) ? 1 : String(a.modifie_le) > String(b.modifie_le) ? -1 : 0));

/** Same records, same order of change times; equals may stand in another order. */
function commeRelue(copie: readonly FicheModule[], lue: readonly FicheModule[]) {
  expect(copie.map((f) => f.modifie_le)).toEqual(lue.map((f) => f.modifie_le));
  const parId = (l: readonly FicheModule[]) => [...l].sort((a, b) => (String(a.id) < String(b.id) ? -1 : 1));
  expect(parId(copie)).toEqual(parId(lue));
}

describe('patched copy against a full read', () => {
  it('follows lots, single saves, deletes, merges and training writes as a full read of the table would give', async () => {
    // Many records share one change time, as a restore or an import gives them.
    await base().table(REP).bulkPut(Array.from({ length: 300 }, (_, i) => fiche(`f${String(i).padStart(4, '0')}`, jour(i % 7))));
    const copie = suivre(REP);
    await copie.attendre((e) => e.complete);
    let graine = 7;
    const hasard = (n: number) => ((graine = (graine * 1103515245 + 12345) % 2 ** 31) % n);
    const unId = () => `f${String(hasard(320)).padStart(4, '0')}`;
    for (let tour = 0; tour < 25; tour++) {
      const avant = copie.etats.length;
      switch (tour % 5) {
        case 0:
          await enregistrerFiches(REP, Array.from({ length: 40 }, (_, i) => (i % 3 === 0 ? { id: unId(), note: `t${tour}` } : { nom_client: `n${tour}-${i}` })), 'u');
          break;
        case 1:
          await enregistrerFiche(REP, { id: unId(), note: 'seule' }, 'u');
          break;
        case 2:
          await supprimerFiches(REP, [unId(), unId(), 'absente', unId()], 'u');
          break;
        case 3:
          await fusionnerPaquet({ tables: { [REP]: [fiche(unId(), jour(hasard(9)), { version_enregistrement: 99 }), fiche(`p${tour}`, jour(3))] } }, 'u');
          break;
        case 4:
          await enregistrerFiche(REP, { id: unId(), note: 'formation' }, 'u', true);
      }
      expect(copie.etats.length, `tour ${tour}`).toBeGreaterThan(avant);
      commeRelue(copie.dernier.fiches, await relue());
    }
    // The patches never read the table again.
    expect(copie.etats.every((e, i) => i < 2 || e.complete)).toBe(true);
    copie.arret();
  });
});

describe('appliquerDetail', () => {
  it('removes, replaces and inserts in newest-change order, leaving the given list as it was', () => {
    const liste = [fiche('c', jour(3)), fiche('b', jour(2)), fiche('a', jour(1))];
    const resultat = appliquerDetail(
      liste,
      { ecrites: [fiche('a', jour(4)), fiche('n', jour(2)), fiche('f', jour(9), { est_formation: true })], supprimees: ['c', 'absente'] },
      false,
    );
    expect(ids({ fiches: resultat, complete: true })).toEqual(['a', 'b', 'n']);
    expect(ids({ fiches: liste, complete: true })).toEqual(['c', 'b', 'a']);
  });

  it('puts writes that meet at one place newest first, equals in the order given, and keeps the index it is given', () => {
    const liste = [fiche('c', jour(3)), fiche('a', jour(1))];
    const index = new Map(liste.map((f) => [f.id, f]));
    const ecrites = [fiche('n1', jour(2)), fiche('n2', jour(2) + 'x'), fiche('n3', jour(2)), fiche('fin', jour(0))];
    const resultat = appliquerDetail(liste, { ecrites, supprimees: ['a'] }, false, index);
    expect(ids({ fiches: resultat, complete: true })).toEqual(['c', 'n2', 'n1', 'n3', 'fin']);
    expect([...index.keys()].sort()).toEqual(['c', 'fin', 'n1', 'n2', 'n3']);
    expect(appliquerDetail(resultat, { ecrites: [], supprimees: ['n1', 'fin'] }, false, index).map((f) => f.id)).toEqual(['c', 'n2', 'n3']);
  });
});
