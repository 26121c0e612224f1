// Product identity and publisher constants, fixed at build time.
// The publisher's pictures are drawn by us (medias/logos) and read here as SVG text,
// so the screens and the PDF engine show the very same drawings.
import cachetSvg from '../../medias/logos/cachet-editeur.svg?raw';
import logoSvg from '../../medias/logos/logo-atelier-mobile-hdr.svg?raw';
import signatureSvg from '../../medias/logos/signature-editeur.svg?raw';

export const NOM_PRODUIT = 'TALVEN Atelier Mobile Pro';
export const VERSION_PRODUIT = '1.0.1';
/** Package identifier: names the local database and the device digest. */
export const IDENTIFIANT_PAQUET = 'com.talven.atelier_mobile';
export const DESCRIPTION_PRODUIT =
  "Gérez votre atelier de réparation de smartphones et tablettes hors ligne : écrans, batteries, connecteurs de charge et vente d'appareils reconditionnés.";

/** WhatsApp's public click-to-chat address; the host opens nothing else. */
export const ADRESSE_WHATSAPP = 'https://wa.me/';

// Publisher block of the about and help screens and of the training titles.
// Placeholders of our own until the publisher supplies its real details.
export const EDITEUR = {
  marque: 'TALVEN',
  /** Short code of this product inside the publisher's certificate references. */
  codeProduit: 'ATL',
  numeroAssistanceWhatsApp: '+242 06 000 00 00',
  adresseWeb: 'https://atelier.talven.example',
  devise: "L'atelier connecté, même sans Internet.",
  signataireTitre: 'Le Manager',
  signataireNom: 'Équipe TALVEN',
  lieuSignature: 'Brazzaville',
} as const;

/** The publisher's logo, signature and stamp as SVG documents. */
export const IMAGES_EDITEUR = {
  logo: logoSvg,
  signature: signatureSvg,
  cachet: cachetSvg,
} as const;

/** An SVG document as an image address for the screens. */
export function svgEnDataUrl(svg: string): string {
  return 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svg);
}
