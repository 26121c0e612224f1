// Automatic backups on the desktop host: the host keeps the folder (picked in
// its own dialog) and writes only there; the page sends a file name and the
// pieces, never a path.
import { octetsEnBase64 } from './base64';
import { pontHote, texteErreur } from './pont';

export interface DossierSauvegardeAuto {
  dossier: string;
  /** False while the product's folder under Documents is used by default. */
  choisi: boolean;
}

export const sauvegardeAutoPossible = () => pontHote() !== null;

function lireDossier(brut: unknown): DossierSauvegardeAuto | null {
  if (typeof brut !== 'string' || brut === '') return null;
  const d = JSON.parse(brut) as DossierSauvegardeAuto;
  return { dossier: String(d.dossier), choisi: d.choisi === true };
}

export async function dossierSauvegardeAuto(): Promise<DossierSauvegardeAuto | null> {
  const hote = pontHote();
  if (!hote) return null;
  return lireDossier(await hote.invoke('dossier_sauvegarde_auto', {}));
}

/** The host's folder dialog; null when the user cancelled. Rejects with the host's text. */
export async function choisirDossierSauvegardeAuto(): Promise<DossierSauvegardeAuto | null> {
  const hote = pontHote();
  if (!hote) return null;
  return lireDossier(await hote.invoke('choisir_dossier_sauvegarde_auto', {}));
}

/**
 * Writes one automatic backup. `encoreValable` is asked before the file takes
 * its name: false abandons it (the pass-phrase changed meanwhile). Resolves
 * with the saved path; rejects with the host's (or the producer's) text.
 */
export async function ecrireSauvegardeAuto(nomFichier: string, morceaux: AsyncIterable<Uint8Array>, encoreValable: () => Promise<boolean>): Promise<string> {
  const hote = pontHote();
  if (!hote) throw new Error("Les sauvegardes automatiques demandent l'application de bureau.");
  const id = String(await hote.invoke('commencer_sauvegarde_auto', { nomFichier }));
  let fini = false;
  try {
    for await (const morceau of morceaux) {
      try {
        await hote.invoke('ajouter_fichier_local', { id, contenuBase64: octetsEnBase64(morceau) });
      } catch (e) {
        fini = true; // the host dropped its file with the failed piece
        throw new Error(texteErreur(e));
      }
    }
    if (!(await encoreValable())) throw new Error(MESSAGE_PHRASE_CHANGEE);
    fini = true;
    return String(await hote.invoke('terminer_fichier_local', { id, ouvrirApres: false }));
  } finally {
    if (!fini) await hote.invoke('abandonner_fichier_local', { id }).catch(() => undefined);
  }
}

export const MESSAGE_PHRASE_CHANGEE =
  "la phrase secrète a changé pendant l'écriture ; cette sauvegarde est abandonnée et la suivante utilisera la nouvelle phrase";

/** Removes the oldest automatic backups of the folder beyond `garder`; the number removed. */
export async function tournerSauvegardesAuto(garder: number): Promise<number> {
  const hote = pontHote();
  if (!hote) return 0;
  const r = JSON.parse(String(await hote.invoke('tourner_sauvegardes_auto', { garder: String(garder) }))) as { supprimes?: number };
  return Number(r.supprimes ?? 0);
}
