// The dashboard's alert counts follow the owner's store event by event.
import 'fake-indexeddb/auto';
import { describe, expect, it } from 'vitest';
import { enregistrerFiche, signalerChangement, supprimerFiches, type FicheModule } from '../records';
import { baseIsoleeParTest } from '../records/stockage/test-outils';
import { compteDesTallies, tallyDeFiches } from '../records';
import { SuiviAlertes, compterAlertes, type CompteAlertes } from './alertes';
import { PIECES, REPARATIONS } from './calcul';

baseIsoleeParTest();

async function jusqua(condition: () => boolean) {
  for (let i = 0; i < 200 && !condition(); i++) await new Promise((r) => setTimeout(r, 5));
}

describe('alert counts kept by change events', () => {
  it('first from the tables, then from each saved or removed record, and again at midnight', async () => {
    const enRetard = await enregistrerFiche(REPARATIONS.table, { numero_fiche: 'R1', date_livraison: '01/03/2024', statut: 'Diagnostic en cours' }, 'p');
    await enregistrerFiche(REPARATIONS.table, { numero_fiche: 'R2', date_livraison: '20/03/2024', statut: 'Diagnostic en cours' }, 'p');
    await enregistrerFiche(PIECES.table, { code_piece: 'P1', quantite: 1, seuil_alerte: 2 }, 'p');
    let maintenant = new Date(2024, 2, 20, 18);
    let compte: CompteAlertes | null = null;
    const suivi = new SuiviAlertes(false, () => maintenant);
    const arreter = suivi.demarrer((c) => (compte = c));
    await jusqua(() => compte !== null);
    expect(compte).toEqual({ retard: 1, aCommander: 1 });

    // Closed: no longer overdue. A new part below its threshold.
    await enregistrerFiche(REPARATIONS.table, { ...enRetard, op_uuid: 'op-cloture', statut: 'Restitué & Payé' } as FicheModule, 'p');
    const piece = await enregistrerFiche(PIECES.table, { code_piece: 'P2', quantite: 0, seuil_alerte: 3 }, 'p');
    await jusqua(() => compte?.aCommander === 2);
    expect(compte).toEqual({ retard: 0, aCommander: 2 });
    await supprimerFiches(PIECES.table, [piece.id], 'p');
    await jusqua(() => compte?.aCommander === 1);
    expect(compte).toEqual({ retard: 0, aCommander: 1 });

    // Training records stay out of the normal mode's count.
    const vus = compte;
    await enregistrerFiche(PIECES.table, { code_piece: 'P3', quantite: 0, seuil_alerte: 3 }, 'p', true);
    await jusqua(() => compte !== vus);
    expect(compte).toEqual({ retard: 0, aCommander: 1 });

    // R2 is due on the 20th: overdue once the 21st has begun, with no write at all.
    maintenant = new Date(2024, 2, 21, 0, 1);
    expect(suivi.compte()).toEqual({ retard: 1, aCommander: 1 });
    arreter();
  });

  it('a change that says nothing of what it did counts again from the table', async () => {
    await enregistrerFiche(PIECES.table, { code_piece: 'P1', quantite: 1, seuil_alerte: 2 }, 'p');
    await enregistrerFiche(REPARATIONS.table, { numero_fiche: 'R1' }, 'p');
    let compte: CompteAlertes | null = null;
    const arreter = new SuiviAlertes(false, () => new Date(2024, 2, 20)).demarrer((c) => (compte = c));
    await jusqua(() => compte !== null);
    expect(compte).toEqual({ retard: 0, aCommander: 1 });
    const { table } = await import('../records/stockage/base');
    await table(PIECES.table).clear();
    signalerChangement([PIECES.table]);
    await jusqua(() => compte?.aCommander === 0);
    expect(compte).toEqual({ retard: 0, aCommander: 0 });
    arreter();
  });
  it('kept tallies come at once; tallies to rebuild wait for the delay given', async () => {
    await enregistrerFiche(PIECES.table, { code_piece: 'P1', quantite: 1, seuil_alerte: 2 }, 'p');
    const compter = async () => {
      let compte: CompteAlertes | null = null;
      const arreter = new SuiviAlertes(false, () => new Date(2024, 2, 20)).demarrer((c) => (compte = c), 300);
      await new Promise((r) => setTimeout(r, 100));
      const tot = compte;
      await jusqua(() => compte !== null);
      arreter();
      return { tot, ensuite: compte };
    };
    // No row yet: nothing before the delay, then the rebuilt count.
    expect(await compter()).toEqual({ tot: null, ensuite: { retard: 0, aCommander: 1 } });
    // The row now kept: the count at once.
    expect(await compter()).toEqual({ tot: { retard: 0, aCommander: 1 }, ensuite: { retard: 0, aCommander: 1 } });
  });
});

describe('alert counts from the tallies', () => {
  // A small deterministic generator: the same records on every run.
  let graine = 7;
  const hasard = (n: number) => ((graine = (graine * 1103515245 + 12345) % 2147483648) % n);
  const un = <T,>(choix: readonly T[]) => choix[hasard(choix.length)];
  const STATUTS = ['Diagnostic en cours', 'En attente retrait', 'Restitué & Payé', 'Irréparable / Retour', 'Annulée', ' Annulée ', ''];
  const DATES = ['01/03/2024', '19/03/2024', '20/03/2024', '21/03/2024', ' 15/03/2024 ', '31/02/2024', '2024-03-01', '', undefined];
  const FIGURES = [0, 1, 2, 3, '2', ' 1 ', '', 'x', -1, undefined];
  const fiches = (n: number, exemple: () => boolean): Record<string, FicheModule[]> => ({
    [REPARATIONS.table]: Array.from({ length: n }, (_, i) => ({
      id: `r${i}`,
      statut: un(STATUTS),
      date_livraison: un(DATES),
      est_formation: hasard(4) === 0,
      est_exemple: exemple(),
    })) as unknown as FicheModule[],
    [PIECES.table]: Array.from({ length: n }, (_, i) => ({
      id: `p${i}`,
      quantite: un(FIGURES),
      seuil_alerte: un(FIGURES),
      est_formation: hasard(4) === 0,
      est_exemple: exemple(),
    })) as unknown as FicheModule[],
  });
  const jeux: [string, Record<string, FicheModule[]>][] = [
    ['records and samples', fiches(3000, () => hasard(5) === 0)],
    ['samples only', fiches(500, () => true)],
    ['no samples', fiches(500, () => false)],
    ['empty tables', { [REPARATIONS.table]: [], [PIECES.table]: [] }],
  ];
  it.each(jeux)('are those of a plain scan: %s', (_nom, tables) => {
    const tally = tallyDeFiches(tables);
    for (const formation of [false, true]) {
      for (const jour of [20240301, 20240320, 20240321, 20240401]) {
        expect(compteDesTallies(tally, formation, jour), `${formation} ${jour}`).toEqual(compterAlertes(tables, formation, jour));
      }
    }
  });
});
