// Files read a slice at a time, so that no bulk import holds a whole file.

/** What a file is read from: a File or Blob, or anything that slices like one. */
export interface SourceOctets {
  readonly size: number;
  slice(debut: number, fin: number): Blob;
}

/** A slice's bytes; FileReader where Blob.arrayBuffer is missing (older WebKit engines, jsdom). */
export function lireTranche(source: SourceOctets, debut: number, fin: number): Promise<Uint8Array> {
  const tranche = source.slice(debut, fin);
  if (typeof tranche.arrayBuffer === 'function') return tranche.arrayBuffer().then((b) => new Uint8Array(b));
  return new Promise((resoudre, rejeter) => {
    const lecteur = new FileReader();
    lecteur.onload = () => (lecteur.result instanceof ArrayBuffer ? resoudre(new Uint8Array(lecteur.result)) : rejeter(new Error('illisible')));
    lecteur.onerror = () => rejeter(lecteur.error ?? new Error('illisible'));
    lecteur.readAsArrayBuffer(tranche);
  });
}
