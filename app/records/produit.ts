// Product identity and publisher constants, fixed at build time.

export const NOM_PRODUIT = 'TALVEN Atelier Mobile Pro';
export const VERSION_PRODUIT = '1.0.1';
/** Package identifier: names the local database and the device digest. */
export const IDENTIFIANT_PAQUET = 'com.talven.atelier_mobile';
export const DESCRIPTION_PRODUIT =
  "Gérez votre atelier de réparation de smartphones et tablettes hors ligne : écrans, batteries, connecteurs de charge et vente d'appareils reconditionnés.";

/** WhatsApp's public click-to-chat address; the host opens nothing else. */
export const ADRESSE_WHATSAPP = 'https://wa.me/';

// Publisher block of the about and help screens. Placeholders of our own until
// the publisher supplies its real details.
export const EDITEUR = {
  numeroAssistanceWhatsApp: '+242 06 000 00 00',
  adresseWeb: 'https://atelier.talven.example',
  devise: "L'atelier connecté, même sans Internet.",
  signataireTitre: 'Le Manager',
  signataireNom: 'Équipe TALVEN',
} as const;
