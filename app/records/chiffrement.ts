// Encrypted backups: PBKDF2-HMAC-SHA-256 key, AES-256-GCM over the payload's
// compact JSON. Two engines give the same bytes: WebCrypto where the page has
// crypto.subtle, the record engine's own PBKDF2 and @noble/ciphers where it
// does not (plain http).
import { gcm } from '@noble/ciphers/aes.js';

import { pbkdf2Sha256 } from './pbkdf2';

export const ITERATIONS_SAUVEGARDE = 600000;
export const LONGUEUR_SEL_SAUVEGARDE = 16;
export const LONGUEUR_IV_SAUVEGARDE = 12;
export const LONGUEUR_PHRASE_MIN = 6;
export const MESSAGE_PHRASE_TROP_COURTE = 'La phrase de sauvegarde doit contenir au moins 6 caractères.';

export interface ConteneurSauvegarde {
  version: number;
  algorithme: string;
  kdf: string;
  iterations: number;
  sel: number[];
  iv: number[];
  donnees: number[];
}

/** Key derivation and authenticated encryption; `dechiffrer` rejects a tag that does not match. */
export interface MoteurChiffrement {
  deriver(phrase: string, sel: Uint8Array, iterations: number): Promise<Uint8Array>;
  chiffrer(cle: Uint8Array, iv: Uint8Array, clair: Uint8Array): Promise<Uint8Array>;
  dechiffrer(cle: Uint8Array, iv: Uint8Array, chiffre: Uint8Array): Promise<Uint8Array>;
}

export function moteurWebCrypto(subtle: SubtleCrypto): MoteurChiffrement {
  const cleAes = (cle: Uint8Array, usage: KeyUsage) => subtle.importKey('raw', cle as BufferSource, 'AES-GCM', false, [usage]);
  return {
    async deriver(phrase, sel, iterations) {
      const base = await subtle.importKey('raw', new TextEncoder().encode(phrase), 'PBKDF2', false, ['deriveBits']);
      const bits = await subtle.deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt: sel as BufferSource, iterations }, base, 256);
      return new Uint8Array(bits);
    },
    async chiffrer(cle, iv, clair) {
      const sortie = await subtle.encrypt({ name: 'AES-GCM', iv: iv as BufferSource, tagLength: 128 }, await cleAes(cle, 'encrypt'), clair as BufferSource);
      return new Uint8Array(sortie);
    },
    async dechiffrer(cle, iv, chiffre) {
      const sortie = await subtle.decrypt({ name: 'AES-GCM', iv: iv as BufferSource, tagLength: 128 }, await cleAes(cle, 'decrypt'), chiffre as BufferSource);
      return new Uint8Array(sortie);
    },
  };
}

export const moteurBibliotheque: MoteurChiffrement = {
  deriver: (phrase, sel, iterations) => pbkdf2Sha256(new TextEncoder().encode(phrase), sel, iterations, 32),
  chiffrer: async (cle, iv, clair) => gcm(cle, iv).encrypt(clair),
  dechiffrer: async (cle, iv, chiffre) => gcm(cle, iv).decrypt(chiffre),
};

/** WebCrypto when it is there and knows both algorithms, else the libraries. */
export function moteurDisponible(): MoteurChiffrement {
  const subtle = globalThis.crypto?.subtle;
  if (!subtle) return moteurBibliotheque;
  const web = moteurWebCrypto(subtle);
  // Some engines expose subtle without one of the algorithms: the library gives the
  // same bytes. Any other error (a wrong tag) stays a refusal, never a second try.
  const repli =
    <A extends unknown[]>(f: (...a: A) => Promise<Uint8Array>, g: (...a: A) => Promise<Uint8Array>) =>
    async (...a: A) => {
      try {
        return await f(...a);
      } catch (e) {
        if (e instanceof Error && e.name === 'NotSupportedError') return g(...a);
        throw e;
      }
    };
  return {
    deriver: repli(web.deriver, moteurBibliotheque.deriver),
    chiffrer: repli(web.chiffrer, moteurBibliotheque.chiffrer),
    dechiffrer: repli(web.dechiffrer, moteurBibliotheque.dechiffrer),
  };
}

function octetsDeListe(valeur: unknown, nom: string): Uint8Array {
  if (!Array.isArray(valeur)) throw new Error(`Membre ${nom} absent.`);
  const octets = new Uint8Array(valeur.length);
  for (let i = 0; i < valeur.length; i++) {
    const v = valeur[i];
    if (typeof v !== 'number' || !Number.isInteger(v) || v < 0 || v > 255) throw new Error(`Membre ${nom} invalide.`);
    octets[i] = v;
  }
  return octets;
}

export type EnteteConteneur = Omit<ConteneurSauvegarde, 'donnees'>;

/**
 * The container's members and its ciphertext-plus-tag as bytes. `clair` is
 * asked for once the pass-phrase is known to be acceptable, so that a refused
 * phrase reads nothing.
 */
export async function chiffrerOctetsSauvegarde(
  clair: () => Promise<Uint8Array>,
  phrase: string,
  iterations: number = ITERATIONS_SAUVEGARDE,
  moteur: MoteurChiffrement = moteurDisponible(),
): Promise<{ entete: EnteteConteneur; donnees: Uint8Array }> {
  if (typeof phrase !== 'string' || phrase.length < LONGUEUR_PHRASE_MIN) throw new Error(MESSAGE_PHRASE_TROP_COURTE);
  const sel = globalThis.crypto.getRandomValues(new Uint8Array(LONGUEUR_SEL_SAUVEGARDE));
  const iv = globalThis.crypto.getRandomValues(new Uint8Array(LONGUEUR_IV_SAUVEGARDE));
  const cle = await moteur.deriver(phrase, sel, iterations);
  const donnees = await moteur.chiffrer(cle, iv, await clair());
  const entete = { version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations, sel: Array.from(sel), iv: Array.from(iv) };
  return { entete, donnees };
}

export async function chiffrerSauvegarde(
  payload: unknown,
  phrase: string,
  iterations: number = ITERATIONS_SAUVEGARDE,
  moteur: MoteurChiffrement = moteurDisponible(),
): Promise<ConteneurSauvegarde> {
  const clair = async () => new TextEncoder().encode(JSON.stringify(payload));
  const { entete, donnees } = await chiffrerOctetsSauvegarde(clair, phrase, iterations, moteur);
  return { ...entete, donnees: Array.from(donnees) };
}

/** Throws on a wrong pass-phrase, any altered byte, a missing member or a plaintext that is not JSON. */
export async function dechiffrerSauvegarde(
  conteneur: unknown,
  phrase: string,
  moteur: MoteurChiffrement = moteurDisponible(),
): Promise<unknown> {
  if (!conteneur || typeof conteneur !== 'object' || Array.isArray(conteneur)) throw new Error("Ce n'est pas une sauvegarde.");
  const c = conteneur as Partial<Record<keyof ConteneurSauvegarde, unknown>>;
  const iterations = typeof c.iterations === 'number' && c.iterations > 0 ? c.iterations : ITERATIONS_SAUVEGARDE;
  const cle = await moteur.deriver(phrase, octetsDeListe(c.sel, 'sel'), iterations);
  const clair = await moteur.dechiffrer(cle, octetsDeListe(c.iv, 'iv'), octetsDeListe(c.donnees, 'donnees'));
  return JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(clair));
}

/** The file's text: the container as JSON indented by two spaces. */
export function texteConteneur(conteneur: ConteneurSauvegarde): string {
  return JSON.stringify(conteneur, null, 2);
}

/** Whole file in (its text or its UTF-8 bytes), payload out: what the backup worker runs. */
export async function dechiffrerTexteSauvegarde(fichier: string | Uint8Array, phrase: string, moteur?: MoteurChiffrement): Promise<unknown> {
  const texte = typeof fichier === 'string' ? fichier : new TextDecoder('utf-8').decode(fichier);
  return dechiffrerSauvegarde(JSON.parse(texte), phrase, moteur);
}
