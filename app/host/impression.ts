// The desktop host lays a print out on its dialog's paper, not on the page's
// own page rule: a receipt or a label names its paper just before it prints.
import { pontHote } from './pont';

/** Widths and lengths in millimetres, to the tenth, as the host reads them. */
export function annoncerPapierImpression(largeurMm: number, hauteurMm: number): void {
  const papier = `${largeurMm.toFixed(1)}x${hauteurMm.toFixed(1)}`;
  // A refusal or an older host only leaves the dialog's paper: the print goes on.
  pontHote()?.invoke('papier_impression_suivante', { papier }).catch(() => undefined);
}
