// The five workshop modules, in catalogue order.
import type { DescripteurChamp, DescripteurModule } from './catalogue-types';
import { compteStatut, compteTotal, resteAPayer, sommeMontant, totalLigne } from './catalogue-regles';
import { EXEMPLES_MODULE1, EXEMPLES_MODULE2, EXEMPLES_MODULE3, EXEMPLES_MODULE4, EXEMPLES_MODULE5 } from './catalogue-exemples';

const OBL = { obligatoire: true } as const;
const OBL_COURT = { obligatoire: true, court: true } as const;
const AUJOURDHUI = { type: 'date_du_jour' } as const;
const reference = (prefixe: string) => ({ type: 'reference', prefixe }) as const;

const MODES_PAIEMENT = [
  'Espèces atelier',
  'MTN Mobile Money',
  'Airtel Money',
  'Orange Money',
  'Wave',
  'M-Pesa',
] as const;

const champ = (
  cle: string,
  libelle: string,
  type: DescripteurChamp['type'],
  reste: Partial<DescripteurChamp> = {},
): DescripteurChamp => ({ cle, libelle, type, ...reste });

const document = (id: string, nom: string) => ({ id, nom, format: 'A4', signable: true }) as const;

export const MODULE_REPARATIONS: DescripteurModule = {
  id: 'module1',
  nom: 'Fiches de réparation smartphones et tablettes (écran, batterie, charge)',
  nomCourt: 'Réparations',
  icone: 'facture',
  table: 'reparations_atelier',
  objetCentral: 'Fiche réparation',
  champs: [
    champ('numero_fiche', 'N° fiche atelier', 'texte', { ...OBL_COURT, auto: reference('REP') }),
    champ('date_depot', 'Date dépôt', 'date', { ...OBL_COURT, auto: AUJOURDHUI }),
    champ('date_livraison', 'Date retrait prévue', 'date', { ...OBL_COURT, auto: AUJOURDHUI }),
    champ('nom_client', 'Nom du client', 'texte', OBL),
    champ('modele_appareil', 'Marque & modèle', 'texte', OBL),
    champ('type_panne', "Type d'intervention", 'select', {
      ...OBL_COURT,
      options: [
        'Remplacement écran OLED / LCD',
        'Remplacement batterie',
        'Connecteur de charge USB-C / Lightning',
        'Micro-soudure carte mère',
        'Désoxydation / Dégât liquide',
        'Vitre arrière / Caméra / Audio',
      ],
    }),
    champ('numero_imei', 'IMEI / N° série', 'texte', { court: true }),
    champ('quantite', 'Qté interventions', 'entier', OBL_COURT),
    champ('prix_unitaire', 'Tarif prestation', 'montant', OBL_COURT),
    champ('montant_total', 'Total réparation', 'calcule', { court: true, calcule: totalLigne }),
    champ('montant_verse', 'Acompte / Payé', 'montant', OBL_COURT),
    champ('reste_a_payer', 'Reste au retrait', 'calcule', { court: true, calcule: resteAPayer }),
    champ('mode_paiement', 'Paiement', 'select', { ...OBL_COURT, options: MODES_PAIEMENT }),
    champ('statut', 'État réparation', 'statut', {
      ...OBL_COURT,
      options: [
        'Diagnostic en cours',
        'En attente pièce',
        'Réparation terminée',
        'Restitué & Payé',
        'Irréparable / Retour',
      ],
    }),
    champ('observations', 'État réception (code verrou, SIM/SD retirées, garantie 30 jours)', 'textarea'),
  ],
  colonnes: ['numero_fiche', 'date_depot', 'nom_client', 'modele_appareil', 'montant_total', 'reste_a_payer'],
  triDefaut: { colonne: 'date_depot', sens: 'desc' },
  indicateurs: [
    sommeMontant('Total total réparation', 'montant_total'),
    sommeMontant('Reste à recouvrer', 'reste_a_payer'),
    compteStatut('Réparations (Diagnostic en cours)', 'Diagnostic en cours'),
    compteTotal('Total réparations'),
  ],
  documents: [document('recu-depot-reparation-a4', 'Bon de dépôt, diagnostic et garantie réparation A4')],
  exemples: EXEMPLES_MODULE1,
};

export const MODULE_RECONDITIONNES: DescripteurModule = {
  id: 'module2',
  nom: 'Vente de smartphones et tablettes reconditionnés avec contrôle IMEI et garantie',
  nomCourt: 'Reconditionnés',
  icone: 'carte',
  table: 'appareils_reconditionnes',
  objetCentral: 'Appareil reconditionné',
  champs: [
    champ('code_appareil', 'Réf. vitrine', 'texte', { ...OBL_COURT, auto: reference('APP') }),
    champ('date_entree', 'Date mise en vente', 'date', { ...OBL_COURT, auto: AUJOURDHUI }),
    champ('modele_stockage', 'Modèle, stockage & couleur', 'texte', OBL),
    champ('grade_etat', 'Grade esthétique', 'select', {
      ...OBL_COURT,
      options: [
        'Grade A+ (Comme neuf)',
        'Grade A (Très bon état)',
        'Grade B (Micro-traces)',
        'Tablette reconditionnée A',
      ],
    }),
    champ('numero_imei', 'IMEI / N° série vérifié', 'texte', OBL_COURT),
    champ('etat_batterie', 'Santé batterie', 'texte', OBL_COURT),
    champ('quantite', 'Qté disponible', 'entier', OBL_COURT),
    champ('prix_achat', 'Coût revient total', 'montant', OBL_COURT),
    champ('prix_unitaire', 'Prix de vente', 'montant', OBL_COURT),
    champ('montant_total', 'Valeur vitrine', 'calcule', { court: true, calcule: totalLigne }),
    champ('statut', 'Disponibilité', 'statut', {
      ...OBL_COURT,
      options: ['Disponible vitrine', 'Réservé acompte', 'Vendu & Garanti 3 mois', 'En cours de test'],
    }),
    champ('observations', 'Points contrôlés (Face ID, réseau 4G/5G, True Tone, accessoires fournis)', 'textarea'),
  ],
  colonnes: ['code_appareil', 'modele_stockage', 'grade_etat', 'etat_batterie', 'prix_unitaire', 'montant_total'],
  triDefaut: { colonne: 'code_appareil', sens: 'asc' },
  indicateurs: [
    sommeMontant('Total valeur vitrine', 'montant_total'),
    compteStatut('Reconditionnés (Disponible vitrine)', 'Disponible vitrine'),
    compteTotal('Total reconditionnés'),
  ],
  documents: [
    document('certificat-vente-reconditionne-a4', 'Facture et certificat de garantie appareil reconditionné A4'),
  ],
  exemples: EXEMPLES_MODULE2,
};

export const MODULE_PIECES: DescripteurModule = {
  id: 'module3',
  nom: "Stock pièces détachées (écrans, batteries, connecteurs) et seuils d'alerte",
  nomCourt: 'Pièces Détachées',
  icone: 'inventaire',
  table: 'stock_pieces_smartphones',
  objetCentral: 'Pièce détachée',
  champs: [
    // Same prefix as the cash book's numero_piece, on purpose.
    champ('code_piece', 'Réf. pièce', 'texte', { ...OBL_COURT, auto: reference('CAI') }),
    champ('date_arrivage', 'Date arrivage', 'date', { ...OBL_COURT, auto: AUJOURDHUI }),
    champ('designation', 'Désignation pièce', 'texte', OBL),
    champ('categorie', 'Famille', 'select', {
      ...OBL_COURT,
      options: [
        'Écrans OLED / AMOLED',
        'Écrans LCD Incell',
        'Batteries OEM / Haute capacité',
        'Connecteurs de charge & nappes',
        'Vitres trempées & accessoires',
        'Consommables micro-soudure',
      ],
    }),
    champ('compatibilite_modeles', 'Modèles compatibles', 'texte', OBL_COURT),
    champ('quantite', 'Stock dispo', 'entier', OBL_COURT),
    champ('seuil_alerte', 'Seuil réassort', 'entier', OBL_COURT),
    champ('prix_unitaire', 'Coût unitaire', 'montant', OBL_COURT),
    champ('montant_total', 'Valeur stock', 'calcule', { court: true, calcule: totalLigne }),
    champ('statut', 'État stock', 'statut', {
      ...OBL_COURT,
      options: ['En stock', 'Stock faible — Commander', 'Dernière pièce', 'Rupture'],
    }),
    champ('observations', 'Qualité (Original / OEM / Incell), tiroir atelier & grossiste', 'textarea'),
  ],
  colonnes: ['code_piece', 'date_arrivage', 'designation', 'categorie', 'quantite', 'montant_total'],
  triDefaut: { colonne: 'date_arrivage', sens: 'desc' },
  indicateurs: [
    sommeMontant('Total valeur stock', 'montant_total'),
    compteStatut('Pièces Détachées (En stock)', 'En stock'),
    compteTotal('Total pièces détachées'),
  ],
  documents: [document('inventaire-pieces-atelier-a4', 'État officiel du stock pièces détachées et valorisation A4')],
  exemples: EXEMPLES_MODULE3,
};

export const MODULE_CONTACTS: DescripteurModule = {
  id: 'module4',
  nom: 'Répertoire clients atelier, boutiques partenaires et grossistes pièces',
  nomCourt: 'Clients & Grossistes',
  icone: 'client',
  table: 'clients_fournisseurs_atl',
  objetCentral: 'Fiche contact',
  champs: [
    champ('code_contact', 'N° contact', 'texte', { ...OBL_COURT, auto: reference('CLI') }),
    champ('nom_complet', 'Nom / Boutique', 'texte', OBL),
    champ('type_contact', 'Profil', 'select', {
      ...OBL_COURT,
      options: [
        'Client particulier',
        'Revendeur / Boutique partenaire',
        'Entreprise (flotte mobile)',
        'Grossiste pièces détachées',
        'Fournisseur lots reconditionnés',
      ],
    }),
    champ('telephone', 'WhatsApp / Tél.', 'texte', OBL_COURT),
    champ('appareil_habituel', 'Appareil / Spécialité', 'texte', OBL_COURT),
    champ('date_ajout', 'Date ajout', 'date', { ...OBL_COURT, auto: AUJOURDHUI }),
    champ('statut', 'Statut', 'statut', {
      ...OBL_COURT,
      options: ['Client fidèle', 'Actif — Fiable', 'Grossiste vérifié', 'Garantie en cours'],
    }),
    champ('observations', 'Historique réparations, remises partenaire ou délais livraison pièces', 'textarea'),
  ],
  colonnes: ['code_contact', 'nom_complet', 'type_contact', 'telephone', 'appareil_habituel', 'statut'],
  triDefaut: { colonne: 'nom_complet', sens: 'asc' },
  indicateurs: [
    compteStatut('Clients & Grossistes (Client fidèle)', 'Client fidèle'),
    compteTotal('Total clients & grossistes'),
  ],
  documents: [document('repertoire-atelier-smartphones-a4', 'Répertoire clients, partenaires et grossistes atelier A4')],
  exemples: EXEMPLES_MODULE4,
};

export const MODULE_CAISSE: DescripteurModule = {
  id: 'module5',
  nom: 'Caisse atelier réparation, ventes reconditionnés, achats pièces et bénéfice net',
  nomCourt: 'Caisse Atelier',
  icone: 'banque',
  table: 'caisse_reparation_atl',
  objetCentral: 'Mouvement caisse',
  champs: [
    champ('numero_piece', 'N° pièce caisse', 'texte', { ...OBL_COURT, auto: reference('CAI') }),
    champ('date_operation', 'Date opération', 'date', { ...OBL_COURT, auto: AUJOURDHUI }),
    champ('type_operation', 'Type mouvement', 'select', {
      ...OBL_COURT,
      options: [
        'Encaissement réparation',
        'Vente appareil reconditionné',
        'Acompte client reçu',
        'Achat pièces détachées',
        'Achat appareil à reconditionner',
        'Loyer / Électricité / Outillage',
      ],
    }),
    champ('libelle_operation', 'Motif & référence', 'texte', OBL),
    // A plain amount: the movement type gives it no sign.
    champ('montant', 'Montant', 'montant', OBL_COURT),
    champ('mode_paiement', 'Canal', 'select', { ...OBL_COURT, options: MODES_PAIEMENT }),
    champ('reference_dossier', 'Réf. fiche / appareil', 'texte', { court: true }),
    champ('statut', 'Statut', 'statut', { ...OBL_COURT, options: ['Validée', 'En attente retrait', 'Rapprochée'] }),
    champ('observations', 'Marge nette intervention, référence reçu Mobile Money ou facture grossiste', 'textarea'),
  ],
  colonnes: ['numero_piece', 'date_operation', 'type_operation', 'libelle_operation', 'montant', 'mode_paiement'],
  triDefaut: { colonne: 'date_operation', sens: 'desc' },
  indicateurs: [
    sommeMontant('Total montant', 'montant'),
    compteStatut('Caisse Atelier (Validée)', 'Validée'),
    compteTotal('Total caisse atelier'),
  ],
  documents: [document('bilan-caisse-atelier-a4', 'Journal de caisse et résultat net atelier réparation A4')],
  exemples: EXEMPLES_MODULE5,
};
