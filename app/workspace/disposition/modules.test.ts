import { describe, expect, it } from 'vitest';
import { MODULES } from '../../records';
import { decrireLibelle } from './libelles';
import { placerChamps } from './placement';

// Rows of the five catalogue modules as "key percent" per row.
const LIGNES_ATTENDUES: Record<string, string[][]> = {
  module1: [
    ['numero_fiche 20', 'date_depot 20', 'date_livraison 20', 'nom_client 40'],
    ['modele_appareil 34', 'type_panne 33', 'numero_imei 22', 'quantite 11'],
    ['prix_unitaire 25', 'montant_total 25', 'montant_verse 25', 'reste_a_payer 25'],
    ['mode_paiement 50', 'statut 50'],
    ['observations 100'],
  ],
  module2: [
    ['code_appareil 20', 'date_entree 20', 'modele_stockage 30', 'grade_etat 30'],
    ['numero_imei 29', 'etat_batterie 29', 'quantite 14', 'prix_achat 28'],
    ['prix_unitaire 34', 'montant_total 33', 'statut 33'],
    ['observations 100'],
  ],
  module3: [
    ['code_piece 25', 'date_arrivage 25', 'designation 50'],
    ['categorie 43', 'compatibilite_modeles 29', 'quantite 14', 'seuil_alerte 14'],
    ['prix_unitaire 34', 'montant_total 33', 'statut 33'],
    ['observations 100'],
  ],
  module4: [
    ['code_contact 22', 'nom_complet 45', 'type_contact 33'],
    ['telephone 25', 'appareil_habituel 25', 'date_ajout 25', 'statut 25'],
    ['observations 100'],
  ],
  module5: [
    ['numero_piece 29', 'date_operation 28', 'type_operation 43'],
    ['libelle_operation 50', 'montant 25', 'mode_paiement 25'],
    ['reference_dossier 50', 'statut 50'],
    ['observations 100'],
  ],
};

describe('desktop rows of the catalogue modules', () => {
  it.each(MODULES.map((m) => ({ id: m.id, module: m })))('$id', ({ id, module }) => {
    const placement = placerChamps(module.champs);
    const lignes: string[][] = [];
    for (const champ of module.champs) {
      const p = placement[champ.cle];
      (lignes[p.ligneIndex] ??= []).push(`${champ.cle} ${p.pourcentage}`);
    }
    expect(lignes).toEqual(LIGNES_ATTENDUES[id]);
  });
});

describe('short labels of the catalogue', () => {
  // Every label of the five modules, with the ones that change listed here.
  const RACCOURCIS: Record<string, string> = {
    'État réception (code verrou, SIM/SD retirées, garantie 30 jours)': 'État réception',
    'Points contrôlés (Face ID, réseau 4G/5G, True Tone, accessoires fournis)': 'Points contrôlés',
    'Modèle, stockage & couleur': 'Modèle',
    'Qualité (Original / OEM / Incell), tiroir atelier & grossiste': 'Qualité',
    'Historique réparations, remises partenaire ou délais livraison pièces': 'Historique réparations',
    'Marge nette intervention, référence reçu Mobile Money ou facture grossiste': 'Marge nette',
    // 23 characters: word packing keeps the first 22
    'IMEI / N° série vérifié': 'IMEI / N° série',
  };
  const champs = MODULES.flatMap((m) => m.champs.map((c) => ({ module: m.id, champ: c })));
  it.each(champs)('$module $champ.cle', ({ champ }) => {
    const d = decrireLibelle(champ, 'FCFA');
    const monetaire = champ.type === 'montant' || champ.type === 'calcule';
    const attendu = (RACCOURCIS[champ.libelle] ?? champ.libelle) + (monetaire ? ' (FCFA)' : '');
    expect(d.label).toBe(attendu);
  });
});
