// Lays out PDFs off the page's thread: a long list must not freeze the window.
import type { ModeleDocument } from '../types';
import { produirePdf } from './moteur';

export interface DemandePdf {
  id: number;
  modele: ModeleDocument;
}

export interface ReponsePdf {
  id: number;
  octets?: Uint8Array;
  erreur?: string;
}

self.onmessage = async (evenement: MessageEvent<DemandePdf>) => {
  const { id, modele } = evenement.data;
  try {
    const octets = await produirePdf(modele);
    const reponse: ReponsePdf = { id, octets };
    self.postMessage(reponse, { transfer: [octets.buffer] });
  } catch (e) {
    const reponse: ReponsePdf = { id, erreur: e instanceof Error ? e.message : String(e) };
    self.postMessage(reponse);
  }
};
