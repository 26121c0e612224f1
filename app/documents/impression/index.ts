// Printing: the HTML print page and the hidden-frame procedure.
export { pageImpression, echapperHtml, sourceImageSure, textePiedImpression, COULEURS_IMPRESSION } from './page';
export { imprimerDocument, DELAI_IMPRESSION_MS, DELAI_RETRAIT_MS } from './imprimer';
export type { OptionsImpression, ResultatImpression } from './imprimer';
