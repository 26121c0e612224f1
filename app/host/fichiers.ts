// Save a file the page produced: host → Android → browser download.
import { NOM_PRODUIT } from '../records';

import { base64EnOctets, octetsEnBase64 } from './base64';
import { appelerAndroid, pontAndroid, pontHote, texteErreur, type PontHote } from './pont';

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
    return telechargerObjet(nomFichier, new Blob([base64EnOctets(contenuBase64) as BlobPart], { type: typeMime }));
  } catch (e) {
    return { ok: false, chemin: '', message: `Échec du téléchargement : ${texteErreur(e)}` };
  }
}

function telechargerObjet(nomFichier: string, objet: Blob): ResultatEnregistrement {
  try {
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

/**
 * Saves a file given as pieces of bytes, produced as they are asked for: the
 * host writes each piece under a temporary name and moves the file into place
 * at the end; a browser makes its download from a Blob of the pieces. The whole
 * file is never one text or one array in the page. When the producer throws,
 * the host's unfinished file is removed and the error goes on to the caller.
 */
export async function enregistrerFichierEnMorceaux(
  nomFichier: string,
  typeMime: string,
  morceaux: AsyncIterable<Uint8Array>,
  ouvrirApres = false,
): Promise<ResultatEnregistrement> {
  const hote = pontHote();
  if (hote) return enregistrerMorceauxSurHote(hote, nomFichier, morceaux, ouvrirApres);
  // Each piece becomes a Blob as it comes, so its bytes are copied then, a
  // piece at a time: one Blob made at the end from 300 MB of arrays held the
  // page's thread for the whole copy.
  const parties: Blob[] = [];
  for await (const morceau of morceaux) parties.push(new Blob([morceau as BlobPart]));
  const objet = new Blob(parties, { type: typeMime });
  if (!pontAndroid()) return telechargerObjet(nomFichier, objet);
  // The Android shell takes a file whole.
  return enregistrerFichier(nomFichier, typeMime, octetsEnBase64(new Uint8Array(await objet.arrayBuffer())), ouvrirApres);
}

async function enregistrerMorceauxSurHote(
  hote: PontHote,
  nomFichier: string,
  morceaux: AsyncIterable<Uint8Array>,
  ouvrirApres: boolean,
): Promise<ResultatEnregistrement> {
  const echec = (e: unknown): ResultatEnregistrement => ({ ok: false, chemin: '', message: `Échec d'enregistrement Windows : ${texteErreur(e)}` });
  let id: string;
  try {
    id = String(await hote.invoke('commencer_fichier_local', { dossierApp: nomDossierApplication(), nomFichier }));
  } catch (e) {
    return echec(e);
  }
  let termine = false;
  try {
    for await (const morceau of morceaux) {
      try {
        await hote.invoke('ajouter_fichier_local', { id, contenuBase64: octetsEnBase64(morceau) });
      } catch (e) {
        // The host dropped its file with the failed piece.
        termine = true;
        return echec(e);
      }
    }
    termine = true;
    const chemin = String(await hote.invoke('terminer_fichier_local', { id, ouvrirApres }));
    return { ok: true, chemin, message: `Fichier enregistré dans : ${chemin}` };
  } catch (e) {
    if (termine) return echec(e);
    throw e;
  } finally {
    if (!termine) await hote.invoke('abandonner_fichier_local', { id }).catch(() => undefined);
  }
}

/** Bytes per piece when a file already in the page is saved: each bridge call and its Base64 stay short. */
export const TAILLE_MORCEAU_OCTETS = 512 * 1024;

/**
 * Bytes the page already holds (a PDF), saved in pieces: handing a document of
 * megabytes to the host as one Base64 text held the window's thread for the
 * encoding and the message together.
 */
export async function enregistrerOctets(nomFichier: string, typeMime: string, octets: Uint8Array, ouvrirApres = false): Promise<ResultatEnregistrement> {
  async function* morceaux() {
    for (let i = 0; i < octets.length; i += TAILLE_MORCEAU_OCTETS) yield octets.subarray(i, i + TAILLE_MORCEAU_OCTETS);
  }
  return enregistrerFichierEnMorceaux(nomFichier, typeMime, morceaux(), ouvrirApres);
}
