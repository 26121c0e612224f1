// Backup export and restore, sync package export and import: from the user's
// action to the screen's message. Files go out through the host's file save.
import { enregistrerFichier, enregistrerFichierEnMorceaux, gardienJournal, texteEnBase64 } from '../host';
import {
  IDENTIFIANT_PAQUET,
  LONGUEUR_PHRASE_MIN,
  fusionnerLotsPaquet,
  fusionnerProfil,
  compterFichesFormation,
  compterFichesHorsFormation,
  lireTombstones,
  morceauxPaquetSync,
  maintenantIso,
  morceauxSauvegarde,
  ouvrirPaquetFichier,
  restaurerSauvegardeFichier,
  type ConflitPaquet,
  type ProfilOrganisation,
  type ProgressionPaquet,
  type ProgressionSauvegarde,
} from '../records';
import { noterSauvegardeManuelle } from './auto';

export const MESSAGE_PHRASE_COURTE = 'La phrase secrète doit contenir au moins 6 caractères.';
export const MESSAGE_SAUVEGARDE_INVALIDE = 'Phrase secrète incorrecte ou fichier de sauvegarde invalide.';
export const MESSAGE_ECHEC_SAUVEGARDE = 'Échec de la sauvegarde.';
export const MESSAGE_PAQUET_INVALIDE = 'Fichier de synchronisation invalide.';
export const TYPE_JSON = 'application/json';

export const nomFichierSauvegarde = (ms: number = Date.now()) => `atl-sauvegarde-${ms}.talven.json`;
export const nomFichierPaquet = (ms: number = Date.now()) => `sync-atl-${ms}.json`;

export const phraseAcceptable = (phrase: string) => phrase.length >= LONGUEUR_PHRASE_MIN;

/**
 * Builds, encrypts and saves the backup; returns the settings screen's message
 * once the host answered. The tables are read, encrypted and written out as
 * text in a worker, and the text goes to the file save a few megabytes at a
 * time. Throws when encryption or the save itself throws: the dialog then
 * stays open with the failure's text.
 */
export async function exporterSauvegarde(
  profil: ProfilOrganisation,
  phrase: string,
  surProgression?: (p: ProgressionSauvegarde) => void,
): Promise<string> {
  if (!phraseAcceptable(phrase)) throw new Error(MESSAGE_PHRASE_COURTE);
  const r = await enregistrerFichierEnMorceaux(nomFichierSauvegarde(), TYPE_JSON, morceauxSauvegarde(profil, phrase, surProgression), false);
  if (r.ok) await noterSauvegardeManuelle().catch(() => undefined);
  return r.ok ? 'Sauvegarde chiffrée AES-256-GCM créée. ' + r.message : r.message;
}

export interface ResultatRestaurationEcran {
  ok: boolean;
  message: string;
  /** The session's new profile: defaults overlaid by the restored one. */
  profil?: ProfilOrganisation;
}

/**
 * Decrypts the chosen file and replaces the module tables and the profile, or
 * changes nothing. The file is read in slices, decrypted and written in a
 * worker: the page never holds its text.
 */
export async function restaurerSauvegarde(
  fichier: string | Uint8Array | Blob,
  phrase: string,
  utilisateur: string,
  surProgression?: (p: ProgressionSauvegarde) => void,
): Promise<ResultatRestaurationEcran> {
  if (!phraseAcceptable(phrase)) return { ok: false, message: MESSAGE_PHRASE_COURTE };
  try {
    const source = typeof fichier === 'string' || fichier instanceof Uint8Array ? new Blob([fichier as BlobPart]) : fichier;
    const r = await restaurerSauvegardeFichier(source, phrase, utilisateur || 'proprietaire', surProgression);
    // The restored store is the one the owner chose: the anchor follows it (journalled).
    await gardienJournal()
      ?.apresRestauration(utilisateur || 'proprietaire')
      .catch(() => undefined);
    return {
      ok: true,
      message: `Sauvegarde restaurée : ${r.tablesRestaurees} module(s), ${r.lignesRestaurees} fiche(s).`,
      ...(r.structure ? { profil: fusionnerProfil(r.structure) } : {}),
    };
  } catch {
    return { ok: false, message: MESSAGE_SAUVEGARDE_INVALIDE };
  }
}

/**
 * Saves the package of every non-training record with the tombstones, written
 * a lot of records at a time; returns the `equipe` screen's message.
 */
export async function exporterPaquetSync(appareilCourt: string, surProgression?: (p: ProgressionPaquet) => void): Promise<string> {
  const tombstones = await lireTombstones();
  const comptes = [...Object.values(await compterFichesHorsFormation()), ...Object.values(await compterFichesFormation())];
  const total = comptes.reduce((s, n) => s + n, 0);
  const morceaux = morceauxPaquetSync(appareilCourt, tombstones, surProgression, total);
  const r = await enregistrerFichierEnMorceaux(nomFichierPaquet(), TYPE_JSON, morceaux, false);
  return r.ok ? `Paquet de synchronisation exporté (incluant ${tombstones.length} suppression(s)). ` + r.message : r.message;
}

export interface ResultatImportPaquet {
  message: string;
  /** Equal-version disagreements, for the owner to settle. */
  conflits: ConflitPaquet[];
}

export async function importerPaquetSync(
  fichier: Blob | string,
  utilisateur: string,
  surProgression?: (p: ProgressionPaquet) => void,
): Promise<ResultatImportPaquet> {
  try {
    // Checked whole in a worker before anything changes, then merged here a lot at a time.
    const paquet = await ouvrirPaquetFichier(typeof fichier === 'string' ? new Blob([fichier]) : fichier, (faites, total) =>
      surProgression?.({ faites, total, etape: 'lecture' }),
    );
    let r;
    try {
      r = await fusionnerLotsPaquet(paquet.tombstones, paquet.total, paquet.lots, utilisateur || 'proprietaire', (faites, total) =>
        surProgression?.({ faites, total }),
      );
    } finally {
      paquet.fermer();
    }
    return {
      message: `Synchronisation : ${r.ajoutes} ajouté(s), ${r.misAJour} mis à jour, ${r.supprimes} supprimé(s), ${r.conflits.length} conflit(s) à arbitrer.`,
      conflits: r.conflits,
    };
  } catch {
    return { message: MESSAGE_PAQUET_INVALIDE, conflits: [] };
  }
}
