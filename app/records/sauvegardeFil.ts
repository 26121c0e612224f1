// Runs backup export and restore in a worker when the page can start one, on
// this thread otherwise (tests, engines without module workers).
import { signalerChangement } from './changements';
import { restaurerFichierSauvegarde, type ResultatRestaurationFichier } from './restaurationFlux';
import type { MessageDuTravailleur, MessageVersTravailleur } from './sauvegarde.worker';
import { morceauxFichierSauvegarde, type ProgressionSauvegarde } from './sauvegardeFlux';
import { nomBaseCourante } from './stockage/base';

function demarrer(): Worker | null {
  if (typeof Worker === 'undefined') return null;
  try {
    return new Worker(new URL('./sauvegarde.worker.ts', import.meta.url), { type: 'module' });
  } catch {
    return null;
  }
}

/** The backup file's pieces, asked for one at a time: at most one piece waits in the page. */
export async function* morceauxSauvegarde(
  structure: unknown,
  phrase: string,
  surProgression: (p: ProgressionSauvegarde) => void = () => undefined,
): AsyncGenerator<Uint8Array> {
  const travailleur = demarrer();
  if (!travailleur) {
    yield* morceauxFichierSauvegarde(structure, phrase, surProgression);
    return;
  }
  let attente: ((m: MessageDuTravailleur) => void) | null = null;
  travailleur.onmessage = (e: MessageEvent<MessageDuTravailleur>) => {
    if (e.data.type === 'progression') surProgression(e.data.progression);
    else attente?.(e.data);
  };
  travailleur.onerror = (e) => attente?.({ type: 'erreur', message: e.message });
  const envoyer = (m: MessageVersTravailleur) => travailleur.postMessage(m);
  try {
    envoyer({ type: 'exporter', nomBase: nomBaseCourante(), structure, phrase });
    for (;;) {
      const reponse = new Promise<MessageDuTravailleur>((resoudre) => (attente = resoudre));
      envoyer({ type: 'suivant' });
      const m = await reponse;
      if (m.type === 'fin') return;
      if (m.type === 'erreur') throw new Error(m.message);
      if (m.type === 'morceau') yield m.octets;
    }
  } finally {
    travailleur.terminate();
  }
}

/**
 * Restores the chosen backup file (read in slices, decrypted and written in
 * the worker); the page's screens hear of the change here, where they live.
 */
export async function restaurerSauvegardeFichier(
  fichier: Blob,
  phrase: string,
  utilisateur: string,
  surProgression: (p: ProgressionSauvegarde) => void = () => undefined,
): Promise<ResultatRestaurationFichier> {
  const travailleur = demarrer();
  if (!travailleur) return restaurerFichierSauvegarde(fichier, phrase, utilisateur, surProgression);
  let demarre = false;
  const reponse = new Promise<MessageDuTravailleur | null>((resoudre) => {
    travailleur.onmessage = (e: MessageEvent<MessageDuTravailleur>) => {
      demarre = true;
      if (e.data.type === 'progression') surProgression(e.data.progression);
      else resoudre(e.data);
    };
    // A worker that cannot even start leaves the restore to this thread.
    travailleur.onerror = (e) => resoudre(demarre ? { type: 'erreur', message: e.message } : null);
  });
  try {
    const envoi: MessageVersTravailleur = { type: 'restaurer', nomBase: nomBaseCourante(), fichier, phrase, utilisateur };
    travailleur.postMessage(envoi);
    const m = await reponse;
    if (m === null) return restaurerFichierSauvegarde(fichier, phrase, utilisateur, surProgression);
    if (m.type !== 'restauree') throw new Error(m.type === 'erreur' ? m.message : 'Réponse inattendue.');
    signalerChangement(m.resultat.tables);
    return m.resultat;
  } finally {
    travailleur.terminate();
  }
}
