import 'fake-indexeddb/auto';
import { describe, expect, it } from 'vitest';
import { MODULES } from '../catalogue';
import { baseIsoleeParTest } from './test-outils';
import { effacerExemples, genererExemples } from './exemples';
import { enregistrerFiche, listerFiches } from './fiches';
import { lireJournalRecent } from './journal';

baseIsoleeParTest();

const dernierJournal = async () => {
  const [e] = await lireJournalRecent(1);
  return `${e.utilisateur} ${e.action} ${e.cible} ${e.details}`;
};
const toutes = async () => (await Promise.all(MODULES.map((m) => listerFiches(m.table)))).flat();

describe('sample records', () => {
  it('writes the fifteen samples once, with their computed values', async () => {
    expect(await genererExemples('proprietaire')).toBe(15);
    expect(await dernierJournal()).toBe('proprietaire GENERATION_EXEMPLES tous_modules nb=15');

    const fiches = await toutes();
    expect(fiches).toHaveLength(15);
    for (const f of fiches) {
      expect(f).toMatchObject({ op_uuid: `op-${f.id}`, version_enregistrement: 1, est_exemple: true, est_formation: false });
      expect(f.cree_le).toBe(fiches[0].cree_le);
      expect(f.modifie_le).toBe(f.cree_le);
    }
    const par = (id: string) => fiches.find((f) => f.id === id)!;
    const calcules: [string, string, number][] = [
      ['ex-module1-1', 'montant_total', 45000],
      ['ex-module1-1', 'reste_a_payer', 0],
      ['ex-module1-2', 'montant_total', 28000],
      ['ex-module1-2', 'reste_a_payer', 13000],
      ['ex-module1-3', 'montant_total', 25000],
      ['ex-module1-3', 'reste_a_payer', 15000],
      ['ex-module2-1', 'montant_total', 195000],
      ['ex-module2-2', 'montant_total', 175000],
      ['ex-module2-3', 'montant_total', 155000],
      ['ex-module3-1', 'montant_total', 120000],
      ['ex-module3-2', 'montant_total', 22000],
      ['ex-module3-3', 'montant_total', 42000],
    ];
    expect(calcules.map(([id, cle]) => [id, cle, par(id)[cle]])).toEqual(calcules);
    expect(par('ex-module5-2')).toMatchObject({ numero_piece: 'CAI-ATL-002', montant: 175000, statut: 'Rapprochée' });

    expect(await genererExemples('proprietaire')).toBe(0);
    expect(await dernierJournal()).toBe('proprietaire GENERATION_EXEMPLES tous_modules nb=0');
  });

  it('keeps an edited sample as a real record through erasure and generation', async () => {
    await genererExemples('u');
    await enregistrerFiche('reparations_atelier', { id: 'ex-module1-2', est_exemple: false, nom_client: 'Réelle' }, 'u');

    expect(await effacerExemples('u')).toBe(14);
    expect(await dernierJournal()).toBe('u EFFACEMENT_EXEMPLES tous_modules nb=14');
    expect((await toutes()).map((f) => f.id)).toEqual(['ex-module1-2']);

    expect(await genererExemples('u')).toBe(14);
    expect((await toutes()).find((f) => f.id === 'ex-module1-2')).toMatchObject({ nom_client: 'Réelle', version_enregistrement: 2 });
  });

  it('journals an erasure that finds no sample', async () => {
    await enregistrerFiche('caisse_reparation_atl', { montant: 10 }, 'u');
    expect(await effacerExemples('u')).toBe(0);
    expect(await dernierJournal()).toBe('u EFFACEMENT_EXEMPLES tous_modules nb=0');
    expect(await toutes()).toHaveLength(1);
  });
});
