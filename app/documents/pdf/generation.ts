// PDF bytes of a document model: in a Web Worker kept for the session where the
// browser has one, else on this thread (Node tests, a worker that cannot start).
import { enregistrerFichier, enregistrerOctets, octetsEnBase64, type ResultatEnregistrement } from '../../host';
import type { DescripteurModule, ProfilOrganisation } from '../../records';
import { avecExtensionPdf, nomFichierFicheVierge } from '../nommage';
import { nomFichierTitre, type TitreOfficiel } from '../titre';
import type { ModeleDocument, Orientation, PreferencesOrientation } from '../types';
import { construireFicheVierge } from '../vierge';
import { nomFichierComptoir, type ModeleComptoir } from '../comptoir/modele';
import type { ModeleRapport } from '../rapport';
import { CLE_MOTEUR_PDF } from './cle-moteur';
import type { SujetPdf } from './moteur';
import type { DemandePdf, ReponsePdf } from './travailleur';
import urlTravailleur from './travailleur.ts?worker&url';

export const TYPE_MIME_PDF = 'application/pdf';

interface Attente {
  resoudre: (octets: Uint8Array) => void;
  rejeter: (e: Error) => void;
  surProgression?: (part: number) => void;
}

/** The share of a PDF's pages drawn so far, from 0 to 1. */
export type ProgressionPdf = (part: number) => void;

let travailleur: Worker | null = null;
let travailleurEnPanne = false;
let prochainId = 1;
const attentes = new Map<number, Attente>();

function abandonnerTravailleur(raison: string) {
  travailleur?.terminate();
  travailleur = null;
  travailleurEnPanne = true;
  for (const attente of attentes.values()) attente.rejeter(new Error(raison));
  attentes.clear();
}

function demarrerTravailleur(): Worker {
  const w = new Worker(urlTravailleur, { type: 'module' });
  w.onmessage = (e: MessageEvent<ReponsePdf>) => {
    const attente = attentes.get(e.data.id);
    if (!attente) return;
    if (e.data.progression !== undefined) {
      attente.surProgression?.(e.data.progression);
      return;
    }
    attentes.delete(e.data.id);
    if (e.data.octets) attente.resoudre(e.data.octets);
    else attente.rejeter(new Error(e.data.erreur ?? 'PDF non produit'));
  };
  w.onerror = (e) => abandonnerTravailleur(e.message || 'Travailleur PDF indisponible');
  return w;
}

/** Lets the page's thread paint and take input before the next piece of work. */
const tourSuivant = () => new Promise<void>((suite) => setTimeout(suite, 0));

async function genererDansTravailleur(sujet: SujetPdf, surProgression?: ProgressionPdf): Promise<Uint8Array> {
  travailleur ??= demarrerTravailleur();
  const w = travailleur;
  const id = prochainId++;
  // Building a long list's model and copying it to the worker are each tens of
  // milliseconds on this thread: not in the same task.
  await tourSuivant();
  return new Promise((resoudre, rejeter) => {
    attentes.set(id, { resoudre, rejeter, surProgression });
    // Structured clone drops nothing from the subject: it is plain data.
    const demande: DemandePdf = { id, sujet };
    w.postMessage(demande);
  });
}

type ProduirePdf = (sujet: SujetPdf, surProgression?: ProgressionPdf) => Promise<Uint8Array>;

async function genererSurCeFil(sujet: SujetPdf, surProgression?: ProgressionPdf): Promise<Uint8Array> {
  let produire: ProduirePdf;
  if (import.meta.env.PROD) {
    // The built page borrows the worker's own module and engine chunks.
    await import(/* @vite-ignore */ urlTravailleur);
    produire = (globalThis as Record<symbol, ProduirePdf>)[CLE_MOTEUR_PDF];
  } else {
    // Tests and the development server load the engine from its source.
    produire = (await import('./moteur')).produirePdf;
  }
  return produire(sujet, surProgression);
}

async function genererSujet(sujet: SujetPdf, surProgression?: ProgressionPdf): Promise<Uint8Array> {
  if (typeof Worker !== 'undefined' && !travailleurEnPanne) {
    try {
      return await genererDansTravailleur(sujet, surProgression);
    } catch {
      // A worker that cannot start or load the engine must not cost the user the document.
    }
  }
  return genererSurCeFil(sujet, surProgression);
}

export function genererPdf(modele: ModeleDocument, surProgression?: ProgressionPdf): Promise<Uint8Array> {
  return genererSujet({ modele }, surProgression);
}

/** A training certificate or diploma, one A4 portrait page. */
export function genererPdfTitre(titre: TitreOfficiel): Promise<Uint8Array> {
  return genererSujet({ titre });
}

/** A receipt or a device label, on its own paper. */
export function genererPdfComptoir(modele: ModeleComptoir): Promise<Uint8Array> {
  return genererSujet({ comptoir: modele });
}

/** Saved as "ticket-" or "etiquette-" + the reference, like the other documents. */
export async function exporterPdfComptoir(modele: ModeleComptoir): Promise<ResultatEnregistrement> {
  return enregistrerOctets(nomFichierComptoir(modele), TYPE_MIME_PDF, await genererPdfComptoir(modele), false);
}

export function genererPdfRapport(modele: ModeleRapport): Promise<Uint8Array> {
  return genererSujet({ rapport: modele });
}

/** A report, saved under its name like the other documents. */
export async function exporterPdfRapport(modele: ModeleRapport, nomFichier: string): Promise<ResultatEnregistrement> {
  return enregistrerOctets(avecExtensionPdf(nomFichier), TYPE_MIME_PDF, await genererPdfRapport(modele), false);
}

/** Used by the export and by the viewer's "Partager". */
export async function genererPdfBase64(modele: ModeleDocument): Promise<string> {
  return octetsEnBase64(await genererPdf(modele));
}

/**
 * Renders, makes sure of the ".pdf" ending and saves through the host (or
 * downloads), in pieces: a long list's PDF is megabytes.
 */
export async function exporterPdf(
  modele: ModeleDocument,
  nomFichier: string,
  ouvrirApres = false,
  surProgression?: ProgressionPdf,
): Promise<ResultatEnregistrement> {
  return enregistrerOctets(avecExtensionPdf(nomFichier), TYPE_MIME_PDF, await genererPdf(modele, surProgression), ouvrirApres);
}

/** The blank entry sheet in the given orientation, else the stored `vierge` one, under its fixed name. */
export async function exporterFicheVierge(
  module: DescripteurModule,
  profil: ProfilOrganisation,
  orientation: Orientation | null | undefined,
  orientations: Pick<PreferencesOrientation, 'vierge'>,
  maintenant?: Date,
): Promise<ResultatEnregistrement> {
  const modele = construireFicheVierge(module, profil, orientation, orientations, maintenant);
  return exporterPdf(modele, nomFichierFicheVierge(module.id, modele.orientation));
}

/** Lays out the title and saves it as "Certificat-TALVEN-<réf>.pdf" or "Diplome-TALVEN-<réf>.pdf". */
export async function exporterTitrePdf(titre: TitreOfficiel): Promise<ResultatEnregistrement> {
  let base64: string;
  try {
    base64 = octetsEnBase64(await genererPdfTitre(titre));
  } catch (e) {
    return { ok: false, chemin: '', message: `Erreur export PDF : ${e instanceof Error ? e.message : String(e)}` };
  }
  return enregistrerFichier(nomFichierTitre(titre), TYPE_MIME_PDF, base64);
}
