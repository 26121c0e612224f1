// QR codes of invitation links and of record references. Encoding (Reed–Solomon, placement, format
// and version information) comes from the `qrcode` library with every choice
// forced: byte mode, level L, the smallest version of 1 to 8 that holds the
// text, mask 0. The drawing is ours: one unit square per dark module.
import QRCode from 'qrcode';

/** Data codewords at level L for versions 1 to 8. */
export const CAPACITES_L = [19, 34, 55, 80, 108, 136, 156, 194] as const;
const OCTETS_MAX = CAPACITES_L[CAPACITES_L.length - 1] - 2;

/** Whether the text fits whole in the largest symbol drawn (version 8, level L). */
export function tientDansQr(texte: string): boolean {
  return new TextEncoder().encode(texte).length <= OCTETS_MAX;
}

export interface SymboleQr {
  version: number;
  taille: number;
  /** Row-major, true for a dark module. */
  sombre: (ligne: number, colonne: number) => boolean;
}

export function versionPourLongueur(octets: number): number {
  const i = CAPACITES_L.findIndex((c) => c >= octets + 2);
  return i < 0 ? CAPACITES_L.length : i + 1;
}

export function encoderQr(texte: string): SymboleQr {
  let octets = new TextEncoder().encode(texte);
  // Beyond version 8 the text is cut: the link is then unusable, but the tile stays drawn.
  if (octets.length > OCTETS_MAX) octets = octets.slice(0, OCTETS_MAX);
  const version = versionPourLongueur(octets.length);
  const qr = QRCode.create([{ data: octets, mode: 'byte' }], { version, errorCorrectionLevel: 'L', maskPattern: 0 });
  const { size, data } = qr.modules;
  return { version: qr.version, taille: size, sombre: (l, c) => data[l * size + c] === 1 };
}

/** SVG text: view box of the symbol + a 4-module quiet zone, white ground, one dark path. */
export function svgQr(texte: string, taille = 220): string {
  const s = encoderQr(texte);
  const cote = s.taille + 8;
  let chemin = '';
  for (let l = 0; l < s.taille; l++) {
    for (let c = 0; c < s.taille; c++) if (s.sombre(l, c)) chemin += `M${c + 4} ${l + 4}h1v1h-1z`;
  }
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" width="${taille}" height="${taille}" viewBox="0 0 ${cote} ${cote}" shape-rendering="crispEdges">` +
    `<rect width="${cote}" height="${cote}" fill="#FFFFFF"/>` +
    `<path d="${chemin}" fill="#111318"/></svg>`
  );
}

export function adresseImageQr(texte: string, taille?: number): string {
  return 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svgQr(texte, taille));
}
