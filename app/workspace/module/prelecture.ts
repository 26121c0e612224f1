// A module read ahead behind another screen (the dashboard): its kept copy is
// read whole, then sorted the way its screen will open, so that the first
// open paints rows at once instead of sorting 50,000 records first.
import { abonnerCopie, trierMemorise, type DescripteurModule } from '../../records';
import { lireContexte } from './contexte';

/** Starts the read; the function returned stops it (a sort already done stays kept). */
export function prelireModule(module: DescripteurModule, formation: boolean): () => void {
  let minuterie: ReturnType<typeof setTimeout> | undefined;
  const arret = abonnerCopie(module.table, formation, (etat) => {
    if (!etat.complete || minuterie !== undefined) return;
    // In a task of its own, after the publication that made the copy whole.
    minuterie = setTimeout(() => {
      const contexte = lireContexte(module.id);
      const colonne = contexte?.triColonne ?? module.triDefaut?.colonne ?? null;
      trierMemorise(module, etat.fiches, colonne, contexte?.triSens ?? module.triDefaut?.sens ?? 'desc');
      arret();
    }, 0);
  });
  return () => {
    clearTimeout(minuterie);
    arret();
  };
}
