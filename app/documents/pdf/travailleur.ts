// Lays out PDFs off the page's thread: a long list must not freeze the window.
// Where no worker can run, the page imports this same module for its engine, so
// the built application holds pdfmake and its fonts once.
import { CLE_MOTEUR_PDF } from './cle-moteur';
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

async function repondre(evenement: MessageEvent<DemandePdf>) {
  const { id, sujet } = evenement.data;
  try {
    const octets = await produirePdf(sujet);
    const reponse: ReponsePdf = { id, octets };
    self.postMessage(reponse, { transfer: [octets.buffer] });
  } catch (e) {
    const reponse: ReponsePdf = { id, erreur: e instanceof Error ? e.message : String(e) };
    self.postMessage(reponse);
  }
}

// Imported by the page, the module only lends its engine.
if (typeof document === 'undefined') self.onmessage = repondre;
else (globalThis as Record<symbol, unknown>)[CLE_MOTEUR_PDF] = produirePdf;
