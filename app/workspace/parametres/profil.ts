// Saving the organisation profile: store it whole, then journal it.

import { sauverProfilOrganisation, type ProfilOrganisation } from '../../records';

export const MESSAGE_PROFIL_DEFAUT = 'Identité et préférences documentaires enregistrées.';
export const MESSAGE_VISUEL_IMPORTE = 'Visuel importé et activé pour vos documents A4.';
export const MESSAGE_MANUSCRIT = 'Retour au manuscrit activé : vos documents laissent un espace libre pour signature manuelle.';
export const MESSAGE_IMAGE_ILLISIBLE = 'Impossible de charger ce fichier image.';

export type Visuel = 'logo' | 'signature' | 'cachet';

export const VISUELS: readonly { visuel: Visuel; champ: keyof ProfilOrganisation; drapeau: keyof ProfilOrganisation; importer: string; case: string }[] = [
  { visuel: 'logo', champ: 'logoDataUrl', drapeau: 'afficherLogo', importer: 'Importer mon logo', case: 'Afficher mon logo sur les PDF' },
  { visuel: 'signature', champ: 'signatureDataUrl', drapeau: 'apposerSignature', importer: 'Importer ma signature', case: 'Apposer ma signature' },
  { visuel: 'cachet', champ: 'cachetDataUrl', drapeau: 'apposerCachet', importer: 'Importer mon cachet', case: 'Apposer mon cachet' },
];

/** The profile with a freshly imported picture, switched on. */
export function avecVisuel(profil: ProfilOrganisation, visuel: Visuel, dataUrl: string): ProfilOrganisation {
  const v = VISUELS.find((x) => x.visuel === visuel)!;
  return { ...profil, [v.champ]: dataUrl, [v.drapeau]: true };
}

/** Signature and stamp off; the pictures stay stored for later. */
export function auManuscrit(profil: ProfilOrganisation): ProfilOrganisation {
  return { ...profil, apposerSignature: false, apposerCachet: false };
}

/** Returns false when the store refused; the session keeps the profile either way. */
export async function enregistrerProfil(profil: ProfilOrganisation, auteur: string): Promise<boolean> {
  try {
    await sauverProfilOrganisation(profil, auteur || 'proprietaire');
    return true;
  } catch {
    return false;
  }
}

function lireDataUrl(fichier: Blob): Promise<string> {
  return new Promise((resoudre, rejeter) => {
    const lecteur = new FileReader();
    lecteur.onload = () => (typeof lecteur.result === 'string' ? resoudre(lecteur.result) : rejeter(new Error('illisible')));
    lecteur.onerror = () => rejeter(lecteur.error ?? new Error('illisible'));
    lecteur.readAsDataURL(fichier);
  });
}

/** Types the PDF embeds as they are; any other picture is redrawn as PNG when chosen. */
const TYPES_PDF = /^data:image\/(png|jpe?g);base64,/i;

/**
 * The chosen picture as a data URL every document shows: PNG and JPEG as they
 * are; WebP, GIF, BMP (whatever the browser can draw) converted to PNG, since
 * the PDF would silently leave them out. Rejects a file that cannot be drawn.
 */
export async function lireImage(fichier: Blob): Promise<string> {
  const dataUrl = await lireDataUrl(fichier);
  if (TYPES_PDF.test(dataUrl)) return dataUrl;
  const image = await createImageBitmap(fichier);
  try {
    const toile = document.createElement('canvas');
    toile.width = image.width;
    toile.height = image.height;
    const contexte = toile.getContext('2d');
    if (!contexte || image.width === 0 || image.height === 0) throw new Error('illisible');
    contexte.drawImage(image, 0, 0);
    const png = toile.toDataURL('image/png');
    if (!TYPES_PDF.test(png)) throw new Error('illisible');
    return png;
  } finally {
    image.close();
  }
}
