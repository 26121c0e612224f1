// Salts, credential digests (PBKDF2-HMAC-SHA-256) and the time constants of access control.
import { pbkdf2Sha256EnArrierePlan, prechaufferPbkdf2 } from '../records';

export const ITERATIONS_PBKDF2 = 600000;
export const FENETRE_INACTIVITE_PROPRIETAIRE_MS = 900000;
export const FENETRE_INACTIVITE_COLLABORATEUR_MS = 300000;
export const VALIDITE_INVITATION_MS = 900000;
export const LONGUEUR_SEL = 16;
export const LONGUEUR_EMPREINTE_BITS = 256;

const OCTETS_EMPREINTE = LONGUEUR_EMPREINTE_BITS / 8;

export function octetsVersHex(octets: Uint8Array): string {
  let hex = '';
  for (const o of octets) hex += o.toString(16).padStart(2, '0');
  return hex;
}

/** Reads pairs of hex digits; only ever given hex that the system produced. */
export function hexVersOctets(hex: string): Uint8Array {
  const octets = new Uint8Array(Math.floor(hex.length / 2));
  for (let i = 0; i < octets.length; i++) octets[i] = parseInt(hex.slice(2 * i, 2 * i + 2), 16);
  return octets;
}

/** getRandomValues exists on plain-http pages too, unlike crypto.subtle. */
export function genererSel(octets: number = LONGUEUR_SEL): string {
  return octetsVersHex(globalThis.crypto.getRandomValues(new Uint8Array(octets)));
}

async function deriverWebCrypto(subtle: SubtleCrypto, secret: string, sel: Uint8Array, iterations: number) {
  const cle = await subtle.importKey('raw', new TextEncoder().encode(secret), 'PBKDF2', false, ['deriveBits']);
  const bits = await subtle.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt: sel as BufferSource, iterations },
    cle,
    LONGUEUR_EMPREINTE_BITS,
  );
  return new Uint8Array(bits);
}

/**
 * The library path, used where WebCrypto is missing; in a Web Worker when the
 * browser has them (the page keeps responding), else on this thread.
 */
export async function deriverEmpreinteSansWebCrypto(
  secret: string,
  selHex: string,
  iterations: number = ITERATIONS_PBKDF2,
): Promise<string> {
  const octets = await pbkdf2Sha256EnArrierePlan(new TextEncoder().encode(secret), hexVersOctets(selHex), iterations, OCTETS_EMPREINTE);
  return octetsVersHex(octets);
}

/**
 * Readies the library path for `derivations` digests that may run at once,
 * when this page will need it (no crypto.subtle: a phone on plain http). A
 * screen calls it when it opens, so that the first digest after the user's
 * typing pays neither a worker's start nor the module's compilation.
 */
export async function prechaufferEmpreintes(derivations = 1): Promise<void> {
  if (!globalThis.crypto?.subtle) await prechaufferPbkdf2(derivations);
}

/** PBKDF2-HMAC-SHA-256 of the secret exactly as typed (UTF-8), salt decoded from hex; 64 hex digits. */
export async function deriverEmpreinte(
  secret: string,
  selHex: string,
  iterations: number = ITERATIONS_PBKDF2,
): Promise<string> {
  const subtle = globalThis.crypto?.subtle;
  if (subtle) {
    try {
      return octetsVersHex(await deriverWebCrypto(subtle, secret, hexVersOctets(selHex), iterations));
    } catch {
      // Some engines expose subtle without PBKDF2; the library gives the same result.
    }
  }
  return deriverEmpreinteSansWebCrypto(secret, selHex, iterations);
}

/** True once the page has been hidden for the owner's whole inactivity window. */
export function arrierePlanExpire(depuisMs: number | null | undefined, maintenantMs: number = Date.now()): boolean {
  if (!depuisMs) return false;
  return maintenantMs - depuisMs >= FENETRE_INACTIVITE_PROPRIETAIRE_MS;
}
