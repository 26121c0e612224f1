// The PDF engine, loaded on the first request and kept for the session: the
// library and its fonts weigh megabytes that start-up should not pay for.
import type { ModeleDocument } from '../types';
import type { TitreOfficiel } from '../titre';
import { POLICE_PDF, definitionPdf } from './definition';
import type { ModeleComptoir } from '../comptoir/modele';
import type { ModeleRapport } from '../rapport';
import { definitionRapportPdf } from './rapport';
import { definitionComptoirPdf } from './comptoir';
import { definitionTitrePdf } from './titre';
import type { DefinitionPdf, DefinitionPdfComptoir } from './types-pdfmake';

/** What a PDF is made from: plain data, so it crosses to the worker by structured clone. */
export type SujetPdf = { modele: ModeleDocument } | { titre: TitreOfficiel } | { comptoir: ModeleComptoir } | { rapport: ModeleRapport };

export function definitionDuSujet(sujet: SujetPdf): DefinitionPdf | DefinitionPdfComptoir {
  if ('titre' in sujet) return definitionTitrePdf(sujet.titre);
  if ('comptoir' in sujet) return definitionComptoirPdf(sujet.comptoir);
  if ('rapport' in sujet) return definitionRapportPdf(sujet.rapport);
  return definitionPdf(sujet.modele);
}

type Pdfmake = typeof import('pdfmake/build/pdfmake.js').default;

const VARIANTES = {
  normal: 'Roboto-Regular.ttf',
  bold: 'Roboto-Medium.ttf',
  italics: 'Roboto-Italic.ttf',
  bolditalics: 'Roboto-MediumItalic.ttf',
} as const;

/** Each variant present in the font store, else Regular. */
export function policesRoboto(fichiers: readonly string[]): Record<string, string> {
  return Object.fromEntries(
    Object.entries(VARIANTES).map(([variante, fichier]) => [
      variante,
      fichiers.includes(fichier) ? fichier : VARIANTES.normal,
    ]),
  );
}

let moteur: Promise<Pdfmake> | null = null;

function chargerMoteur(): Promise<Pdfmake> {
  moteur ??= Promise.all([import('pdfmake/build/pdfmake.js'), import('pdfmake/build/vfs_fonts.js')])
    .then(([bibliotheque, polices]) => {
      const pdfmake = bibliotheque.default;
      pdfmake.addVirtualFileSystem(polices.default);
      pdfmake.setFonts({ [POLICE_PDF]: policesRoboto(Object.keys(polices.default)) });
      // Images come inline as data URLs; a document never reaches the network.
      pdfmake.setUrlAccessPolicy(() => false);
      return pdfmake;
    })
    .catch((e: unknown) => {
      moteur = null;
      throw e;
    });
  return moteur;
}

/**
 * The PDF bytes of a document model or a title, on the calling thread.
 * `surProgression`: the share of the pages drawn, from 0 to 1.
 */
export async function produirePdf(sujet: SujetPdf, surProgression?: (part: number) => void): Promise<Uint8Array> {
  const pdfmake = await chargerMoteur();
  // The engine keeps one callback for all its documents: each request sets its own, or none.
  pdfmake.setProgressCallback(surProgression ?? (() => undefined));
  const octets = await pdfmake.createPdf(definitionDuSujet(sujet)).getBuffer();
  // A copy: Node hands back a Buffer over a shared pool, and the worker transfers what it returns.
  return new Uint8Array(octets);
}
