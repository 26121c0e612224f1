// Automatic encrypted backups: switched on with a pass-phrase typed twice, from
// which a key is derived once and kept on this PC (never the phrase); written
// once a day by the shell while the owner is away from the keyboard; the oldest
// automatic ones removed beyond the number to keep. The last backup's time,
// manual or automatic, and the last automatic failure feed the dashboard.
import { ecrireSauvegardeAuto, tournerSauvegardesAuto } from '../host';
import {
  CLE_META_DERNIERE_SAUVEGARDE,
  CLE_META_SAUVEGARDE_AUTO,
  LONGUEUR_PHRASE_MIN,
  deriverCleSauvegarde,
  ecrireMeta,
  lireMeta,
  morceauxSauvegardeCle,
  type ProfilOrganisation,
} from '../records';

export const GARDER_PAR_DEFAUT = 10;
export const PERIODE_SAUVEGARDE_AUTO_MS = 24 * 60 * 60 * 1000;
export const INACTIVITE_SAUVEGARDE_AUTO_MS = 60 * 1000;
export const JOURS_ALERTE_SAUVEGARDE = 7;
const JOUR_MS = 24 * 60 * 60 * 1000;

const MESSAGE_PHRASE_COURTE = 'La phrase secrète doit contenir au moins 6 caractères.';
const phraseAcceptable = (phrase: string) => phrase.length >= LONGUEUR_PHRASE_MIN;
const HEURE_MS = 60 * 60 * 1000;

export const MESSAGE_PHRASES_DIFFERENTES = 'Les deux phrases secrètes ne sont pas identiques.';
export const MESSAGE_NOMBRE_INVALIDE = 'Le nombre de sauvegardes à garder doit être un entier de 1 à 99.';

export interface ReglageSauvegardeAuto {
  actif: boolean;
  garder: number;
  sel: Uint8Array;
  cle: Uint8Array;
  /** Changes with every new pass-phrase: a backup started under another one is abandoned. */
  generation: number;
}

export interface EtatSauvegarde {
  /** The last backup written, manual or automatic (ms since 1970). */
  derniere_ms?: number;
  derniere_auto_ms?: number;
  /** The last automatic backup's failure, in French, until one succeeds. */
  echec?: string;
  echec_le_ms?: number;
}

export const nomFichierSauvegardeAuto = (ms: number = Date.now()) => `atl-sauvegarde-auto-${ms}.talven.json`;

export const lireReglageSauvegardeAuto = () => lireMeta<ReglageSauvegardeAuto>(CLE_META_SAUVEGARDE_AUTO);
export const lireEtatSauvegarde = async (): Promise<EtatSauvegarde> => (await lireMeta<EtatSauvegarde>(CLE_META_DERNIERE_SAUVEGARDE)) ?? {};

async function majEtat(f: (e: EtatSauvegarde) => EtatSauvegarde): Promise<void> {
  await ecrireMeta(CLE_META_DERNIERE_SAUVEGARDE, f(await lireEtatSauvegarde()));
}

/** A manual backup was written: it counts as the last backup. */
export const noterSauvegardeManuelle = (ms: number = Date.now()) => majEtat((e) => ({ ...e, derniere_ms: ms }));

export async function activerSauvegardeAuto(phrase: string, confirmation: string, garderTexte: string): Promise<{ ok: boolean; message: string }> {
  if (!phraseAcceptable(phrase)) return { ok: false, message: MESSAGE_PHRASE_COURTE };
  if (phrase !== confirmation) return { ok: false, message: MESSAGE_PHRASES_DIFFERENTES };
  const garder = /^\d{1,2}$/.test(garderTexte.trim()) ? Number(garderTexte.trim()) : 0;
  if (garder < 1) return { ok: false, message: MESSAGE_NOMBRE_INVALIDE };
  const cle = await deriverCleSauvegarde(phrase);
  const avant = await lireReglageSauvegardeAuto();
  const reglage: ReglageSauvegardeAuto = { actif: true, garder, ...cle, generation: (avant?.generation ?? 0) + 1 };
  await ecrireMeta(CLE_META_SAUVEGARDE_AUTO, reglage);
  return { ok: true, message: `Sauvegarde automatique activée : une fois par jour, ${garder} fichier(s) gardé(s).` };
}

export async function desactiverSauvegardeAuto(): Promise<string> {
  // The key goes with it: switching on again asks for a pass-phrase.
  await ecrireMeta(CLE_META_SAUVEGARDE_AUTO, undefined);
  return 'Sauvegarde automatique désactivée.';
}

/** Due once a day, counted from the last automatic backup tried. */
export function sauvegardeAutoDue(reglage: ReglageSauvegardeAuto | undefined, etat: EtatSauvegarde, maintenant: number, periodeMs = PERIODE_SAUVEGARDE_AUTO_MS): boolean {
  if (!reglage?.actif) return false;
  const reussie = etat.derniere_auto_ms ?? 0;
  // After a failure (a USB key out, a full disk) the next try comes within the hour.
  if (etat.echec_le_ms !== undefined && etat.echec_le_ms > reussie) return maintenant - etat.echec_le_ms >= Math.min(periodeMs, HEURE_MS);
  return etat.derniere_auto_ms === undefined || maintenant - reussie >= periodeMs;
}

/** System texts the host passes on, in the owner's words. */
export function raisonFrancaise(texte: string): string {
  const cas: [RegExp, string][] = [
    [/No space left|ENOSPC|disk full|espace insuffisant/i, 'disque plein'],
    [/Read-only|EROFS/i, 'dossier en lecture seule'],
    [/Permission denied|EACCES|Access is denied/i, 'accès au dossier refusé'],
    [/No such file|ENOENT|introuvable/i, 'dossier introuvable (clé USB retirée ou dossier supprimé ?)'],
  ];
  for (const [motif, raison] of cas) if (motif.test(texte)) return `${raison} — ${texte}`;
  return texte;
}

/**
 * Writes one automatic backup now and rotates the folder. Never throws: a
 * failure is recorded with its French reason for the dashboard, and nothing
 * else is touched.
 */
export async function executerSauvegardeAuto(profil: ProfilOrganisation, maintenant: () => number = Date.now): Promise<{ ok: boolean; message: string }> {
  const reglage = await lireReglageSauvegardeAuto();
  if (!reglage?.actif) return { ok: false, message: 'Sauvegarde automatique désactivée.' };
  const debut = maintenant();
  try {
    await ecrireSauvegardeAuto(nomFichierSauvegardeAuto(debut), morceauxSauvegardeCle(profil, { sel: reglage.sel, cle: reglage.cle }), async () => {
      const actuel = await lireReglageSauvegardeAuto();
      return !!actuel?.actif && actuel.generation === reglage.generation;
    });
    const fin = maintenant();
    await majEtat((e) => ({ derniere_ms: Math.max(fin, e.derniere_ms ?? 0), derniere_auto_ms: fin }));
    await tournerSauvegardesAuto(reglage.garder).catch(() => 0);
    return { ok: true, message: 'Sauvegarde automatique écrite.' };
  } catch (erreur) {
    const texte = erreur instanceof Error ? erreur.message : String(erreur);
    const echec = `Échec de la sauvegarde automatique : ${raisonFrancaise(texte)}`;
    await majEtat((e) => ({ ...e, echec, echec_le_ms: maintenant() })).catch(() => undefined);
    return { ok: false, message: echec };
  }
}

/** The dashboard's line and whether it is a warning. */
export function ligneDerniereSauvegarde(etat: EtatSauvegarde, maintenant: number): { texte: string; alerte: boolean } {
  if (etat.derniere_ms === undefined) return { texte: 'Dernière sauvegarde : aucune', alerte: true };
  const jours = Math.max(0, Math.floor((maintenant - etat.derniere_ms) / JOUR_MS));
  return { texte: `Dernière sauvegarde : il y a ${jours} jour(s)`, alerte: jours >= JOURS_ALERTE_SAUVEGARDE };
}
