// Printing a receipt or a label through the hidden frame, on paper of its own size.
import { imprimerPage, type OptionsImpression, type ResultatImpression } from '../impression/imprimer';
import type { ModeleComptoir } from './modele';
import { hauteurContenuMm, pageComptoir } from './page';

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
      if (modele.genre !== 'ticket') return;
      const regle = doc.createElement('style');
      regle.textContent = `@page{size:${modele.largeurMm}mm ${hauteurContenuMm(doc).toFixed(1)}mm;margin:0}`;
      doc.head.appendChild(regle);
    },
  });
}
