// Printing a receipt or a label through the hidden frame, on paper of its own size.
import { annoncerPapierImpression } from '../../host';
import { imprimerPage, type OptionsImpression, type ResultatImpression } from '../impression/imprimer';
import type { ModeleComptoir } from './modele';
import { hauteurContenuMm, pageComptoir } from './page';

/** Paper fed past the last line, so the cutter does not cut through it. */
export const MARGE_FIN_TICKET_MM = 3;

/**
 * A label's paper is fixed; a receipt's length is its content's, measured in
 * the frame at the roll's width before the dialog opens.
 */
export function imprimerComptoir(modele: ModeleComptoir, options: OptionsImpression = {}): Promise<ResultatImpression> {
  const titre = modele.genre === 'ticket' ? `${modele.titre} ${modele.reference}` : `Étiquette ${modele.reference}`;
  return imprimerPage(pageComptoir(modele), titre, {
    ...options,
    largeurCadreMm: modele.largeurMm,
    preparer: (doc) => {
      // A little slack: a print engine that wraps one word differently must not
      // push the last line onto a second ticket.
      const hauteurMm = modele.genre === 'ticket' ? hauteurContenuMm(doc) + MARGE_FIN_TICKET_MM : modele.hauteurMm;
      const regle = doc.createElement('style');
      regle.textContent = `@page{size:${modele.largeurMm}mm ${hauteurMm.toFixed(1)}mm;margin:0}`;
      doc.head.appendChild(regle);
      // Browsers follow the page rule; the desktop host is told.
      annoncerPapierImpression(modele.largeurMm, hauteurMm);
    },
  });
}
