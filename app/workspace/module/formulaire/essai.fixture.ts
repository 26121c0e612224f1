// Test descriptor with the optional field attributes that no catalogue module uses.
import type { DescripteurModule } from '../../../records';

export const MODULE_ESSAI: DescripteurModule = {
  id: 'essai',
  nom: 'Locations',
  nomCourt: 'Locations',
  icone: 'carte',
  table: 'locations_essai',
  objetCentral: 'Location',
  champs: [
    { cle: 'vehicule', libelle: 'Véhicule', type: 'texte', obligatoire: true, reference: 'stock_pieces_smartphones' },
    { cle: 'avec_chauffeur', libelle: 'Avec chauffeur', type: 'select', options: ['Non', 'Oui'] },
    { cle: 'chauffeur_nom', libelle: 'Nom du chauffeur', type: 'texte', obligatoire: true, afficheSi: (v) => v.avec_chauffeur === 'Oui' },
    { cle: 'consommation', libelle: 'Consommation', type: 'decimal' },
    { cle: 'prix_unitaire', libelle: 'Prix jour', type: 'montant' },
    { cle: 'montant_attendu', libelle: 'Montant attendu', type: 'montant' },
  ],
  colonnes: ['vehicule', 'prix_unitaire'],
  triDefaut: { colonne: 'vehicule', sens: 'asc' },
  indicateurs: [],
  documents: [],
  exemples: [],
};

