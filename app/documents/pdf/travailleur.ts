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
  /** While drawing: the share of the pages drawn. */
  progression?: number;
}

async function repondre(evenement: MessageEvent<DemandePdf>) {
  const { id, sujet } = evenement.data;
  try {
    let derniere = 0;
    const octets = await produirePdf(sujet, (part) => {
      // A few dozen messages per document, not one per drawn item.
      if (part - derniere < 0.02 && part < 1) return;
      derniere = part;
      const progression: ReponsePdf = { id, progression: part };
      self.postMessage(progression);
    });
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
