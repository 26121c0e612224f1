// Reading a file the user chose. FileReader rather than Blob.text(): older
// WebKit engines and jsdom lack the latter.

/** The file's content decoded as UTF-8. */
export function lireTexteFichier(fichier: Blob): Promise<string> {
  return new Promise((resoudre, rejeter) => {
    const lecteur = new FileReader();
    lecteur.onload = () => (typeof lecteur.result === 'string' ? resoudre(lecteur.result) : rejeter(new Error('illisible')));
    lecteur.onerror = () => rejeter(lecteur.error ?? new Error('illisible'));
    lecteur.readAsText(fichier, 'utf-8');
  });
}
