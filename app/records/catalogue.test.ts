import { describe, expect, it } from 'vitest';
import {
  MODULES,
  appliquerCalculs,
  calculerIndicateur,
  indexTableModule,
  moduleParId,
  moduleParTable,
  valeursInitiales,
} from './index';

const reparations = moduleParId('module1');
const indicateur = (libelle: string) => {
  const trouve = reparations.indicateurs.find((i) => i.libelle === libelle);
  if (!trouve) throw new Error(libelle);
  return trouve;
};

describe('catalogue', () => {
  it('proposes references, dates and first options for a new record', () => {
    const maintenant = new Date(2026, 10, 29, 9, 30, 0, 0);
    maintenant.setTime(maintenant.getTime() - (maintenant.getTime() % 10000) + 1043);
    const valeurs = valeursInitiales(reparations, maintenant);
    expect(valeurs).toMatchObject({
      numero_fiche: 'REP-2026-1043',
      date_depot: '29/11/2026',
      date_livraison: '29/11/2026',
      type_panne: 'Remplacement écran OLED / LCD',
      mode_paiement: 'Espèces atelier',
      statut: 'Diagnostic en cours',
      nom_client: '',
      observations: '',
    });
    expect(String(valeursInitiales(moduleParId('module3'), maintenant).code_piece)).toMatch(/^CAI-2026-\d{4}$/);
  });

  it.each([
    [{ quantite: 2, prix_unitaire: 12500, montant_verse: 10000 }, 25000, 15000],
    [{ quantite: 2, prix_unitaire: 12500, montant_verse: 30000 }, 25000, 0],
    [{ quantite: '', prix_unitaire: 12500, montant_verse: 0 }, 0, 0],
    [{ quantite: 'abc', prix_unitaire: 12500 }, 0, 0],
    [{ quantite: -3, prix_unitaire: 100, montant_verse: -50 }, 0, 50],
  ])('computes total and balance from %j', (valeurs, total, reste) => {
    expect(appliquerCalculs(reparations, valeurs)).toMatchObject({ montant_total: total, reste_a_payer: reste });
  });

  it('leaves cancelled records out of sums but counts them', () => {
    const fiches = [
      { statut: 'Annulée', montant_total: 50000 },
      { statut: 'Réparation terminée', montant_total: 20000 },
    ];
    expect(calculerIndicateur(indicateur('Total total réparation'), fiches)).toBe(20000);
    expect(calculerIndicateur(indicateur('Total réparations'), fiches)).toBe(2);
    expect(calculerIndicateur(indicateur('Réparations (Diagnostic en cours)'), fiches)).toBe(0);
  });

  it('finds modules by id and table, falling back to the first module', () => {
    expect(moduleParId('module9').id).toBe('module1');
    expect(moduleParTable('caisse_reparation_atl')?.id).toBe('module5');
    expect(moduleParTable('comptes')).toBeUndefined();
  });

  it('derives each module table index list from its columns', () => {
    expect(MODULES.map((m) => `${m.table}: ${indexTableModule(m).join(', ')}`)).toEqual([
      'reparations_atelier: id, cree_le, est_exemple, est_formation, numero_fiche, date_depot, nom_client, modele_appareil',
      'appareils_reconditionnes: id, cree_le, est_exemple, est_formation, code_appareil, modele_stockage, grade_etat, etat_batterie',
      'stock_pieces_smartphones: id, cree_le, est_exemple, est_formation, code_piece, date_arrivage, designation, categorie',
      'clients_fournisseurs_atl: id, cree_le, est_exemple, est_formation, code_contact, nom_complet, type_contact, telephone',
      'caisse_reparation_atl: id, cree_le, est_exemple, est_formation, numero_piece, date_operation, type_operation, libelle_operation',
    ]);
  });
});
