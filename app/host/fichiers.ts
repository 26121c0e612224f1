// Save a file the page produced: host → Android → browser download.
import { NOM_PRODUIT } from '../records';

import { base64EnOctets } from './base64';
import { appelerAndroid, pontAndroid, pontHote, texteErreur } from './pont';

export interface ResultatEnregistrement {
  ok: boolean;
  /** The saved path, or the file name for a browser download. */
  chemin: string;
  message: string;
}

/** Object addresses are released this long after the click, once the download has its data. */
export const DELAI_LIBERATION_ADRESSE_MS = 1500;

/** The product name without accents, keeping ASCII letters, digits, blank, "_" and "-". */
export function nomDossierApplication(nomProduit: string = NOM_PRODUIT): string {
  const nom = nomProduit
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^A-Za-z0-9 _-]/g, '')
    .trim();
  return nom || 'TALVEN';
}

function telecharger(nomFichier: string, typeMime: string, contenuBase64: string): ResultatEnregistrement {
  try {
    const octets = base64EnOctets(contenuBase64);
    const objet = new Blob([octets as BlobPart], { type: typeMime });
    const adresse = URL.createObjectURL(objet);
    const lien = document.createElement('a');
    lien.href = adresse;
    lien.download = nomFichier;
    lien.style.display = 'none';
    document.body.appendChild(lien);
    try {
      lien.click();
    } finally {
      lien.remove();
      setTimeout(() => URL.revokeObjectURL(adresse), DELAI_LIBERATION_ADRESSE_MS);
    }
    return { ok: true, chemin: nomFichier, message: `Fichier « ${nomFichier} » téléchargé.` };
  } catch (e) {
    return { ok: false, chemin: '', message: `Échec du téléchargement : ${texteErreur(e)}` };
  }
}

export async function enregistrerFichier(
  nomFichier: string,
  typeMime: string,
  contenuBase64: string,
  ouvrirApres = false,
): Promise<ResultatEnregistrement> {
  const hote = pontHote();
  if (hote) {
    try {
      const chemin = String(
        await hote.invoke('enregistrer_fichier_local', {
          dossierApp: nomDossierApplication(),
          nomFichier,
          contenuBase64,
          ouvrirApres,
        }),
      );
      return { ok: true, chemin, message: `Fichier enregistré dans : ${chemin}` };
    } catch (e) {
      return { ok: false, chemin: '', message: `Échec d'enregistrement Windows : ${texteErreur(e)}` };
    }
  }
  const android = pontAndroid();
  if (android) {
    try {
      const reponse = (await appelerAndroid(android, 'saveFile', {
        filename: nomFichier,
        mimeType: typeMime,
        base64: contenuBase64,
        folder: nomDossierApplication(),
        openAfter: ouvrirApres,
      })) as { path?: unknown } | null | undefined;
      const chemin = String(reponse?.path ?? '');
      return { ok: true, chemin, message: `Fichier enregistré dans : ${chemin}` };
    } catch (e) {
      return { ok: false, chemin: '', message: `Échec d'enregistrement Android : ${texteErreur(e)}` };
    }
  }
  return telecharger(nomFichier, typeMime, contenuBase64);
}
