import 'fake-indexeddb/auto';
import { describe, expect, it } from 'vitest';
import { ecrivainLocal } from './ecrivain';
import { listerFiches } from './stockage/fiches';
import { lireJournalRecent } from './stockage/journal';
import { baseIsoleeParTest } from './stockage/test-outils';

const TABLE = 'reparations_atelier';

baseIsoleeParTest();

describe('owner writes go to the local store', () => {
  it('owner save then delete is journalled', async () => {
    const ecrivain = ecrivainLocal('patron', false);
    const r = await ecrivain.ecrire(TABLE, { nom_client: 'Z' });
    expect(r.ok).toBe(true);
    const s = await ecrivain.supprimer(TABLE, [r.fiche!.id]);
    expect(s.ok).toBe(true);
    expect(await listerFiches(TABLE)).toHaveLength(0);
    const actions = (await lireJournalRecent()).map((e) => e.action);
    expect(actions).toEqual(expect.arrayContaining(['CREATION', 'SUPPRESSION_GROUPEE']));
  });

  it('a store failure comes back as a result with its message, not as an exception', async () => {
    const ecrivain = ecrivainLocal('patron', false);
    expect(await ecrivain.ecrire('comptes', { id: 'x' })).toEqual({ ok: false, message: 'Enregistrement non appliqué.' });
    expect(await ecrivain.supprimer('comptes', ['x'])).toEqual({ ok: false, message: 'Suppression non appliquée.' });
  });
});
