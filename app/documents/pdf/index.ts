// PDF rendering: public face. The engine itself is loaded only when a PDF is asked for.
export {
  definitionPdf,
  largeursTableauPdf,
  margesCellulePdf,
  textePiedPdf,
  imageUtilisable,
  COULEURS_PDF,
  MARGE_BAS_PDF,
  POLICE_PDF,
} from './definition';
export type { DefinitionPdf, NoeudPdf } from './types-pdfmake';
export {
  exporterFicheVierge,
  exporterPdf,
  type ProgressionPdf,
  exporterPdfComptoir,
  exporterPdfRapport,
  genererPdfRapport,
  genererPdfComptoir,
  exporterTitrePdf,
  genererPdf,
  genererPdfBase64,
  genererPdfTitre,
  TYPE_MIME_PDF,
} from './generation';
export { definitionTitrePdf } from './titre';
export { definitionComptoirPdf, mmEnPt } from './comptoir';
