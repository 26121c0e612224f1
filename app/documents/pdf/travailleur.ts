// Lays out PDFs off the page's thread: a long list must not freeze the window.
import { produirePdf, type SujetPdf } from './moteur';

export interface DemandePdf {
  id: number;
  sujet: SujetPdf;
}

export interface ReponsePdf {
  id: number;
  octets?: Uint8Array;
  erreur?: string;
}

self.onmessage = async (evenement: MessageEvent<DemandePdf>) => {
  const { id, sujet } = evenement.data;
  try {
    const octets = await produirePdf(sujet);
    const reponse: ReponsePdf = { id, octets };
    self.postMessage(reponse, { transfer: [octets.buffer] });
  } catch (e) {
    const reponse: ReponsePdf = { id, erreur: e instanceof Error ? e.message : String(e) };
    self.postMessage(reponse);
  }
};
