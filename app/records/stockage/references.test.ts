// A scanned ticket's reference: exact, in the current mode, whatever the module.
import 'fake-indexeddb/auto';
import { describe, expect, it } from 'vitest';
import { moduleParId } from '../catalogue';
import { enregistrerFiche } from './fiches';
import { chercherFicheParReference, trouverFicheParReference } from './references';
import { baseIsoleeParTest } from './test-outils';

baseIsoleeParTest();

const [reparations, pieces, caisse] = ['module1', 'module3', 'module5'].map(moduleParId);

async function remplir() {
  await enregistrerFiche(reparations.table, { numero_fiche: 'ATL-REP-0042', nom_client: 'Aïcha' }, 'proprietaire');
  await enregistrerFiche(reparations.table, { numero_fiche: 'ATL-REP-00421', nom_client: 'Longue' }, 'proprietaire');
  await enregistrerFiche(reparations.table, { numero_fiche: 'ATL-REP-7777', nom_client: 'Formation' }, 'proprietaire', true);
  // Parts and cash movements share the CAI prefix: the catalogue's order decides.
  await enregistrerFiche(pieces.table, { code_piece: 'ATL-CAI-0001', designation: 'Écran' }, 'proprietaire');
  await enregistrerFiche(caisse.table, { numero_piece: 'ATL-CAI-0001', libelle_operation: 'Acompte' }, 'proprietaire');
  await enregistrerFiche(caisse.table, { numero_piece: 'ATL-CAI-0002', libelle_operation: 'Loyer' }, 'proprietaire');
}

describe('finding a record by its reference', () => {
  it.each<[string, boolean, string | null, string | null]>([
    ['ATL-REP-0042', false, 'module1', 'Aïcha'],
    ['  ATL-REP-0042 ', false, 'module1', 'Aïcha'],
    ['ATL-REP-004', false, null, null],
    ['atl-rep-0042', false, null, null],
    ['ATL-REP-7777', false, null, null],
    ['ATL-REP-7777', true, 'module1', 'Formation'],
    ['ATL-REP-0042', true, null, null],
    ['ATL-CAI-0001', false, 'module3', 'Écran'],
    ['ATL-CAI-0002', false, 'module5', 'Loyer'],
    ['', false, null, null],
  ])('%s (training %s) → %s', async (reference, formation, moduleId, libelle) => {
    await remplir();
    const trouvee = await chercherFicheParReference(reference, formation);
    expect(trouvee?.module.id ?? null).toBe(moduleId);
    expect(trouvee ? (trouvee.fiche.nom_client ?? trouvee.fiche.designation ?? trouvee.fiche.libelle_operation) : null).toBe(libelle);
    // The snapshot a collaborator holds gives the same answer.
    const { table } = await import('./base');
    const tables = Object.fromEntries(
      await Promise.all([reparations, pieces, caisse].map(async (m) => [m.table, await table(m.table).toArray()] as const)),
    );
    expect(trouverFicheParReference(tables as never, reference, formation)?.fiche.id ?? null).toBe(trouvee?.fiche.id ?? null);
  });
});
