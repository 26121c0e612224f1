// Hashes the journal off the page's thread while the page reads the next lot.
import { VerificateurChaine, type EntreeJournal } from './chaineJournal';

const verificateur = new VerificateurChaine();

self.onmessage = (e: MessageEvent<{ lot?: EntreeJournal[]; fin?: boolean }>) => {
  try {
    if (e.data.lot) verificateur.ajouter(e.data.lot);
    if (e.data.fin) self.postMessage({ resultat: verificateur.resultat() });
  } catch (erreur) {
    self.postMessage({ erreur: String(erreur) });
  }
};
