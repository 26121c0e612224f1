// Base64 (standard alphabet, padded) of file contents crossing the bridges.

// Big files (backups, PDFs) are encoded slice by slice so that no single call
// receives hundreds of thousands of arguments.
const TAILLE_TRANCHE = 32768;

export function octetsEnBase64(octets: Uint8Array): string {
  let binaire = '';
  for (let debut = 0; debut < octets.length; debut += TAILLE_TRANCHE) {
    const tranche = octets.subarray(debut, debut + TAILLE_TRANCHE);
    binaire += String.fromCharCode.apply(null, tranche as unknown as number[]);
  }
  return btoa(binaire);
}
