// PBKDF2-HMAC-SHA-256 where WebCrypto is missing (a phone on plain http).
// The iteration loop runs in WebAssembly compiled from pbkdf2.c at build time,
// in the build (vector or scalar) that this engine runs faster. The script
// library stays as the path of last resort.
import { pbkdf2 } from '@noble/hashes/pbkdf2.js';
import { sha256 } from '@noble/hashes/sha2.js';
import initialiserScalaire from './pbkdf2.wasm?init';
import initialiserSimd from './pbkdf2-simd.wasm?init';

interface ExportsPbkdf2 {
  memory: WebAssembly.Memory;
  adresse_tampon(): number;
  preparer(nSecret: number): void;
  commencer_bloc(debutSel: number, nSel: number, bloc: number): void;
  iterer(n: number): void;
  finir_bloc(destination: number): void;
  oublier(): void;
}

const TAILLE_TAMPON = 1 << 16;
const SEL_MAX = 4096;
/**
 * Iterations per call. An engine swaps in the optimised code of a function
 * only between two calls, so a cold module must return often; the calls
 * themselves cost nothing next to 2048 iterations.
 */
const TRANCHE = 2048;

// The smallest module using a vector instruction (i8x16.splat, i8x16.popcnt).
const SONDE_SIMD = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11,
]);

function simdWasmDisponible(): boolean {
  return typeof WebAssembly !== 'undefined' && WebAssembly.validate(SONDE_SIMD);
}

export type MoteurPbkdf2 = 'vectoriel' | 'scalaire' | 'script';

interface Moteur {
  nom: MoteurPbkdf2;
  wasm: ExportsPbkdf2 | null;
}

let moteur: Promise<Moteur> | null = null;

async function instancier(initialiser: () => Promise<WebAssembly.Instance>): Promise<ExportsPbkdf2 | null> {
  try {
    return (await initialiser()).exports as unknown as ExportsPbkdf2;
  } catch {
    return null;
  }
}

/**
 * Each engine compiles vector code its own way: V8 runs the vector build
 * faster, JavaScriptCore (the desktop window, iPhones) the scalar one. The
 * build follows the engine, told apart by the shape of its stack traces (V8
 * alone writes "    at f (…)"), never by a timing: timed on a loaded machine,
 * the slower build would win as often as not.
 */
export function buildPourMoteur(pile: string): 'vectoriel' | 'scalaire' {
  return /^\s+at /m.test(pile) ? 'vectoriel' : 'scalaire';
}

function chargerMoteur(): Promise<Moteur> {
  moteur ??= (async (): Promise<Moteur> => {
    if (typeof WebAssembly === 'undefined') return { nom: 'script', wasm: null };
    const scalaire = await instancier(initialiserScalaire);
    const vectoriel = simdWasmDisponible() ? await instancier(initialiserSimd) : null;
    if (vectoriel && scalaire) {
      return buildPourMoteur(new Error().stack ?? '') === 'vectoriel' ? { nom: 'vectoriel', wasm: vectoriel } : { nom: 'scalaire', wasm: scalaire };
    }
    if (vectoriel) return { nom: 'vectoriel', wasm: vectoriel };
    return scalaire ? { nom: 'scalaire', wasm: scalaire } : { nom: 'script', wasm: null };
  })();
  return moteur;
}

/** The engine this page derives with: a WebAssembly build, or the script library. */
export async function moteurPbkdf2(): Promise<MoteurPbkdf2> {
  return (await chargerMoteur()).nom;
}

/** Derives `octets` bytes; the result is the same whichever engine ran. */
export async function pbkdf2Sha256(secret: Uint8Array, sel: Uint8Array, iterations: number, octets: number): Promise<Uint8Array> {
  const { wasm } = await chargerMoteur();
  const blocs = Math.ceil(octets / 32);
  if (wasm && sel.length <= SEL_MAX && secret.length + sel.length + blocs * 32 <= TAILLE_TAMPON && iterations >= 1) {
    const tampon = new Uint8Array(wasm.memory.buffer, wasm.adresse_tampon(), TAILLE_TAMPON);
    const debutSortie = secret.length + sel.length;
    try {
      tampon.set(secret, 0);
      tampon.set(sel, secret.length);
      wasm.preparer(secret.length);
      for (let bloc = 1; bloc <= blocs; bloc++) {
        wasm.commencer_bloc(secret.length, sel.length, bloc);
        for (let reste = iterations - 1; reste > 0; reste -= TRANCHE) wasm.iterer(Math.min(reste, TRANCHE));
        wasm.finir_bloc(debutSortie + (bloc - 1) * 32);
      }
      return tampon.slice(debutSortie, debutSortie + octets);
    } finally {
      // Nothing of the secret lingers in the module's memory.
      tampon.fill(0, 0, debutSortie + blocs * 32);
      wasm.oublier();
    }
  }
  return pbkdf2(sha256, secret, sel, { c: iterations, dkLen: octets });
}

/**
 * Loads the module (choosing the build) and runs a short derivation, long
 * enough for the engine to replace its baseline code with optimised code: the
 * first real derivation then runs at full speed from its first slice.
 */
export async function prechaufferMoteur(): Promise<void> {
  await pbkdf2Sha256(new Uint8Array(1), new Uint8Array(1), 4 * TRANCHE, 32);
}

/** The script library alone: the reference the tests and benches compare against. */
export function pbkdf2Sha256Script(secret: Uint8Array, sel: Uint8Array, iterations: number, octets: number): Uint8Array {
  return pbkdf2(sha256, secret, sel, { c: iterations, dkLen: octets });
}
