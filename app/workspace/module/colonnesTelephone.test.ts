import { describe, expect, it } from 'vitest';
import { moduleParId } from '../../records';
import { colonnesTelephone, enteteCourt, totauxTelephone } from './colonnesTelephone';

describe('phone columns of the catalogue modules', () => {
  it.each([
    { id: 'module1', colonnes: 'numero_fiche Réf. | date_depot Date | montant_total Total' },
    { id: 'module2', colonnes: 'code_appareil Réf. vitrine | modele_stockage Modèle, | prix_unitaire Prix' },
    { id: 'module3', colonnes: 'code_piece Réf. pièce | date_arrivage Date | montant_total Valeur stock' },
    { id: 'module4', colonnes: 'code_contact Réf. | nom_complet Nom / Boutiq | statut Statut' },
    { id: 'module5', colonnes: 'numero_piece Réf. | date_operation Date | montant Montant' },
  ])('$id', ({ id, colonnes }) => {
    const r = colonnesTelephone(moduleParId(id)).map((c) => `${c.cle} ${c.entete}`).join(' | ');
    expect(r).toBe(colonnes);
  });

  it.each([
    { id: 'module1', alignements: ['gauche', 'centre', 'droite'] },
    { id: 'module4', alignements: ['gauche', 'gauche', 'centre'] },
  ])('alignment $id', ({ id, alignements }) => {
    expect(colonnesTelephone(moduleParId(id)).map((c) => c.alignement)).toEqual(alignements);
  });
});

describe('short headers', () => {
  it.each([
    ['Immatriculation du véhicule', 'Véhicule'],
    ['Numéro de contrat', 'Réf.'],
    ['N° pièce caisse', 'Réf.'],
    ['Catégorie (permis)', 'Cat.'],
    ['Montant réellement versé', 'Versé'],
    ['Montant attendu', 'Attendu'],
    ['Reste à verser', 'Arriéré'],
    ['Total des arriérés', 'Arriéré'],
    ['Solde client', 'Solde'],
    ['Cout total mission', 'Coût'],
    ['Montant (FCFA)', 'Montant'],
    ['Prix de vente', 'Prix'],
    ['Désignation pièce', 'Désignation'],
    ['Nom / Boutique', 'Nom / Boutiq'],
    ['Valeur stock', 'Valeur stock'],
  ])('%s → %s', (libelle, entete) => {
    expect(enteteCourt(libelle)).toBe(entete);
  });
});

describe('phone totals row', () => {
  const reparations = colonnesTelephone(moduleParId('module1'));
  const contacts = colonnesTelephone(moduleParId('module4'));
  it.each([
    { nom: 'sums the money column, skipping text', colonnes: reparations, fiches: [{ montant_total: 1000.004 }, { montant_total: '500' }, { montant_total: 'n/a' }, {}], attendu: { libelle: 'Total (4)', sommes: { montant_total: 1500 } } },
    { nom: 'rounds to two decimals', colonnes: reparations, fiches: [{ montant_total: 0.105 }, { montant_total: 0.2 }], attendu: { libelle: 'Total (2)', sommes: { montant_total: 0.31 } } },
    { nom: 'no row on an empty list', colonnes: reparations, fiches: [], attendu: null },
    { nom: 'no row without a money column', colonnes: contacts, fiches: [{ statut: 'x' }], attendu: null },
  ])('$nom', ({ colonnes, fiches, attendu }) => {
    expect(totauxTelephone(colonnes, fiches)).toEqual(attendu);
  });
});
