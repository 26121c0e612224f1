import { describe, expect, it } from 'vitest';
import { estChampArgent } from './argent';

// The three uses disagree on purpose; each row pins where they part.
describe('money field by use', () => {
  it.each([
    { champ: { cle: 'prix_unitaire', type: 'montant' }, montant: true, telephone: true, libelle: true },
    { champ: { cle: 'quantite', type: 'entier' }, montant: false, telephone: false, libelle: false },
    { champ: { cle: 'reste_a_payer', type: 'calcule' }, montant: true, telephone: false, libelle: true },
    { champ: { cle: 'valeur_stock', type: 'calcule' }, montant: true, telephone: false, libelle: false },
    { champ: { cle: 'recette_jour', type: 'calcule' }, montant: true, telephone: false, libelle: false },
    { champ: { cle: 'solde_client', type: 'calcule' }, montant: false, telephone: true, libelle: true },
    { champ: { cle: 'cumul_verse', type: 'calcule' }, montant: false, telephone: true, libelle: false },
    { champ: { cle: 'total_moyenne', type: 'calcule' }, montant: true, telephone: false, libelle: false },
    { champ: { cle: 'montant_pourcent', type: 'calcule' }, montant: true, telephone: true, libelle: false },
    { champ: { cle: 'marge', type: 'calcule', libelle: 'Marge nette (FCFA)' }, montant: false, telephone: false, libelle: true },
    { champ: { cle: 'marge', type: 'calcule', libelle: 'Marge nette (FCFAX)' }, montant: false, telephone: false, libelle: false },
    { champ: { cle: 'montant_total', type: 'texte' }, montant: false, telephone: false, libelle: false },
  ])('$champ.cle ($champ.type)', ({ champ, montant, telephone, libelle }) => {
    expect([estChampArgent(champ, 'montant'), estChampArgent(champ, 'colonneTelephone'), estChampArgent(champ, 'libelle')]).toEqual([
      montant,
      telephone,
      libelle,
    ]);
  });

  it('no field is no money', () => expect(estChampArgent(undefined, 'montant')).toBe(false));
});
