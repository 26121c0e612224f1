// SHA-256 of a whole lot of texts in one WebAssembly call, for the journal
// check. Through WebCrypto each entry cost a promise, a text encoding and a
// hex conversion: on two processors that work could not hide behind the
// reads. The compression is the PBKDF2 module's own.
import { hexOctets } from '../empreinte';
import initialiserScalaire from './pbkdf2.wasm?init';

interface ExportsLot {
  memory: WebAssembly.Memory;
  __heap_base: WebAssembly.Global;
  empreintes_lot(debut: number, longueurs: number, n: number, sortie: number): void;
}

let chargement: Promise<ExportsLot | null> | null = null;

function charger(): Promise<ExportsLot | null> {
  chargement ??= (typeof WebAssembly === 'undefined' ? Promise.reject(new Error()) : initialiserScalaire()).then(
    (i) => i.exports as unknown as ExportsLot,
    () => null,
  );
  return chargement;
}

const encodeur = new TextEncoder();
const PAGE = 65536;

/** The texts' digests (of their UTF-8 bytes), 64 hex digits each, end to end; undefined without WebAssembly. */
export async function empreintesLot(textes: readonly string[]): Promise<string | undefined> {
  const w = await charger();
  if (!w) return undefined;
  const n = textes.length;
  // Past the module's own data: the lengths, the digests, then the texts (at most 3 bytes per UTF-16 unit).
  const longueurs = Number(w.__heap_base.value);
  const sortie = longueurs + 4 * n;
  const debut = sortie + 32 * n;
  let fin = debut;
  for (const t of textes) fin += 3 * t.length;
  const manque = fin - w.memory.buffer.byteLength;
  if (manque > 0) w.memory.grow(Math.ceil(manque / PAGE));
  const memoire = new Uint8Array(w.memory.buffer);
  const tailles = new Uint32Array(w.memory.buffer, longueurs, n);
  let position = debut;
  for (let i = 0; i < n; i++) {
    const { written } = encodeur.encodeInto(textes[i], memoire.subarray(position, fin));
    tailles[i] = written;
    position += written;
  }
  w.empreintes_lot(debut, longueurs, n, sortie);
  return hexOctets(memoire.subarray(sortie, sortie + 32 * n));
}
