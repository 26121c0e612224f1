// Reading a file the user chose. FileReader rather than Blob.text(): older
// WebKit engines and jsdom lack the latter.

/** The file's bytes. Large files are best decoded where they are used (a worker), not here. */
export function lireOctetsFichier(fichier: Blob): Promise<Uint8Array> {
  return new Promise((resoudre, rejeter) => {
    const lecteur = new FileReader();
    lecteur.onload = () => (lecteur.result instanceof ArrayBuffer ? resoudre(new Uint8Array(lecteur.result)) : rejeter(new Error('illisible')));
    lecteur.onerror = () => rejeter(lecteur.error ?? new Error('illisible'));
    lecteur.readAsArrayBuffer(fichier);
  });
}

/** The file's content decoded as UTF-8. */
export function lireTexteFichier(fichier: Blob): Promise<string> {
  return new Promise((resoudre, rejeter) => {
    const lecteur = new FileReader();
    lecteur.onload = () => (typeof lecteur.result === 'string' ? resoudre(lecteur.result) : rejeter(new Error('illisible')));
    lecteur.onerror = () => rejeter(lecteur.error ?? new Error('illisible'));
    lecteur.readAsText(fichier, 'utf-8');
  });
}
