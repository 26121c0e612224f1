// What the A4 viewer takes from the screen that opens it: the screen builds
// the model and does the printing, saving and sharing; the viewer pages it.
import type { ResultatEnregistrement } from '../../host';
import type { ModeleDocument, Orientation, TypeDocument } from '../types';

export type ActionVisionneuse = () => unknown;

export interface ProprietesVisionneuseA4 {
  /** Title, reference, date, structure, rows, styles, density and orientation. */
  modele: ModeleDocument;
  typeDocument: TypeDocument;
  genererPdfBase64: (modele: ModeleDocument) => Promise<string>;
  nomFichierPdf: string;
  onChangerOrientation: (orientation: Orientation) => void;
  onImprimer: ActionVisionneuse;
  onTelechargerPdf: ActionVisionneuse;
  onOuvrirExterne: ActionVisionneuse;
  /** Only for a single record: the WhatsApp recap replaces the PDF share. */
  onPartager?: ActionVisionneuse;
  onFermer: () => void;
  statutOperation?: string;
  /** The host's file save; replaced in tests. */
  enregistrer?: (nom: string, typeMime: string, base64: string) => Promise<ResultatEnregistrement>;
}

