// The dashboard's alert counts follow the owner's store event by event.
import 'fake-indexeddb/auto';
import { describe, expect, it } from 'vitest';
import { enregistrerFiche, signalerChangement, supprimerFiches, type FicheModule } from '../records';
import { baseIsoleeParTest } from '../records/stockage/test-outils';
import { SuiviAlertes, type CompteAlertes } from './alertes';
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
    expect(compte).toEqual({ retard: 0, aCommander: 2 });
    await supprimerFiches(PIECES.table, [piece.id], 'p');
    expect(compte).toEqual({ retard: 0, aCommander: 1 });

    // Training records stay out of the normal mode's count.
    await enregistrerFiche(PIECES.table, { code_piece: 'P3', quantite: 0, seuil_alerte: 3 }, 'p', true);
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
});
