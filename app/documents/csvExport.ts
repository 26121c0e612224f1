// CSV export: the program's exchange format with spreadsheets (";" separated,
// UTF-8 with a byte order mark so accented labels open correctly, CR LF).
import { dateDuJour, type DescripteurModule, type ValeursFiche } from '../records';
import { enregistrerFichier, texteEnBase64, type ResultatEnregistrement } from '../host';

export const SEPARATEUR_CSV = ';';
export const FIN_LIGNE_CSV = '\r\n';
export const MARQUE_ORDRE_OCTETS = '\uFEFF';
export const TYPE_MIME_CSV = 'text/csv;charset=utf-8';

export interface FichierCsv {
  nomFichier: string;
  typeMime: string;
  /** Starts with the byte order mark; to be saved as UTF-8. */
  contenu: string;
}

/** Enclosed in double quotes (inner ones doubled) only when the text needs it. */
export function celluleCsv(texte: string): string {
  return /[;"\r\n]/.test(texte) ? `"${texte.replace(/"/g, '""')}"` : texte;
}

/** The stored value as plain text: numbers as stored, dates as JJ/MM/AAAA, nothing as ''. */
export function texteValeurCsv(valeur: unknown): string {
  if (valeur === undefined || valeur === null) return '';
  return String(valeur);
}

export function nomFichierCsv(module: DescripteurModule, maintenant: Date = new Date()): string {
  return `${module.id}-${dateDuJour(maintenant).replace(/\//g, '-')}.csv`;
}

/** Header of field labels, then one line per record in the order given; no line break after the last. */
export function contenuCsv(module: DescripteurModule, fiches: readonly ValeursFiche[]): string {
  const lignes = [module.champs.map((c) => celluleCsv(c.libelle)).join(SEPARATEUR_CSV)];
  for (const fiche of fiches) {
    lignes.push(module.champs.map((c) => celluleCsv(texteValeurCsv(fiche[c.cle]))).join(SEPARATEUR_CSV));
  }
  return MARQUE_ORDRE_OCTETS + lignes.join(FIN_LIGNE_CSV);
}

export function fichierCsv(
  module: DescripteurModule,
  fiches: readonly ValeursFiche[],
  maintenant: Date = new Date(),
): FichierCsv {
  return { nomFichier: nomFichierCsv(module, maintenant), typeMime: TYPE_MIME_CSV, contenu: contenuCsv(module, fiches) };
}

export function messageExportCsv(nombre: number, sauvegarde: Pick<ResultatEnregistrement, 'ok' | 'message'>): string {
  return sauvegarde.ok ? `${nombre} ligne(s) CSV exportée(s). ${sauvegarde.message}` : sauvegarde.message;
}

export interface ResultatExportCsv {
  ok: boolean;
  message: string;
  chemin?: string;
}

/** Saves the listed records through the local file save; an empty list exports nothing. */
export async function exporterCsv(
  module: DescripteurModule,
  fiches: readonly ValeursFiche[],
  maintenant: Date = new Date(),
  enregistrer: typeof enregistrerFichier = enregistrerFichier,
): Promise<ResultatExportCsv | null> {
  if (fiches.length === 0) return null;
  const fichier = fichierCsv(module, fiches, maintenant);
  const sauvegarde = await enregistrer(fichier.nomFichier, fichier.typeMime, texteEnBase64(fichier.contenu), false);
  return { ok: sauvegarde.ok, message: messageExportCsv(fiches.length, sauvegarde), chemin: sauvegarde.chemin };
}
