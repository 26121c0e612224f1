// Backups written with a key derived once: automatic backups run while the
// owner is away, so the pass-phrase cannot be asked for; the key derived from
// it (with its salt) is what is kept. The container is the usual one: the salt
// and 600,000 iterations in it let the manual restore derive the same key from
// the pass-phrase.
import {
  ITERATIONS_SAUVEGARDE,
  LONGUEUR_IV_SAUVEGARDE,
  LONGUEUR_PHRASE_MIN,
  LONGUEUR_SEL_SAUVEGARDE,
  MESSAGE_PHRASE_TROP_COURTE,
  moteurDisponible,
  type MoteurChiffrement,
} from './chiffrement';
import { clairSauvegarde, octetsConteneurEnMorceaux, type ProgressionSauvegarde } from './sauvegardeFlux';

export interface CleSauvegarde {
  sel: Uint8Array;
  cle: Uint8Array;
}

export async function deriverCleSauvegarde(phrase: string, moteur: MoteurChiffrement = moteurDisponible()): Promise<CleSauvegarde> {
  if (typeof phrase !== 'string' || phrase.length < LONGUEUR_PHRASE_MIN) throw new Error(MESSAGE_PHRASE_TROP_COURTE);
  const sel = globalThis.crypto.getRandomValues(new Uint8Array(LONGUEUR_SEL_SAUVEGARDE));
  return { sel, cle: await moteur.deriver(phrase, sel, ITERATIONS_SAUVEGARDE) };
}

/** The backup file of the store as it is now, in pieces, under a kept key and a fresh nonce. */
export async function* morceauxSauvegardeAvecCle(
  structure: unknown,
  cle: CleSauvegarde,
  surProgression: (p: ProgressionSauvegarde) => void = () => undefined,
  moteur: MoteurChiffrement = moteurDisponible(),
): AsyncGenerator<Uint8Array> {
  const iv = globalThis.crypto.getRandomValues(new Uint8Array(LONGUEUR_IV_SAUVEGARDE));
  const donnees = await moteur.chiffrer(cle.cle, iv, await clairSauvegarde(structure, surProgression));
  const entete = {
    version: 1,
    algorithme: 'AES-256-GCM',
    kdf: 'PBKDF2-SHA-256',
    iterations: ITERATIONS_SAUVEGARDE,
    sel: Array.from(cle.sel),
    iv: Array.from(iv),
  };
  yield* octetsConteneurEnMorceaux(entete, donnees);
}
