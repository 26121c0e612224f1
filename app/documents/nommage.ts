// Titles and file names the module screen gives its documents.
import type { DescripteurModule } from '../records';
import type { Orientation } from './types';

export function titreDocumentFiche(module: DescripteurModule): string {
  return module.objetCentral;
}

/** The list preview. */
export function titreDocumentListe(module: DescripteurModule): string {
  return `État — ${module.nom}`;
}

/** The export of the selected records. */
export function titreDocumentSelection(module: DescripteurModule): string {
  return `${module.nom} — Sélection`;
}

/** Record and list documents: the time keeps successive exports apart. */
export function nomFichierDocument(moduleId: string, orientation: Orientation, maintenantMs: number = Date.now()): string {
  return `${moduleId}-${orientation}-${maintenantMs}.pdf`;
}

export function nomFichierFicheVierge(moduleId: string, orientation: Orientation): string {
  return `fiche-vierge-${moduleId}-${orientation}.pdf`;
}

/** The name the A4 viewer shares under. */
export function nomFichierApercu(moduleId: string, orientation: Orientation): string {
  return `${moduleId}-${orientation}.pdf`;
}

export function avecExtensionPdf(nom: string): string {
  return nom.endsWith('.pdf') ? nom : `${nom}.pdf`;
}
