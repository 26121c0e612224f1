// CSV import: every line of a file creates a new record of the module, written
// through the screen's writer (local, training or LAN) in file order, a few
// hundred lines per transaction where the writer can group them.
import {
  appliquerCalculs,
  dateDuJour,
  referenceAuto,
  type DescripteurChamp,
  type DescripteurModule,
  type EcrivainFiches,
  type ValeursFiche,
} from '../records';

export const MESSAGES_IMPORT_CSV = {
  lecteur: 'Rôle Lecteur : import CSV refusé.',
  vide: 'Le fichier CSV ne contient aucune donnée à importer.',
  illisible: "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.",
  importees: (nombre: number) => `${nombre} ligne(s) importée(s) depuis le fichier CSV.`,
  tropGrand: 'Fichier CSV trop volumineux : 100 000 lignes au plus, de 1 Mo chacune au plus.',
} as const;

/** Beyond these a file is refused before any line is parsed or written. */
export const LIGNES_CSV_MAX = 100_000;
export const LONGUEUR_LIGNE_CSV_MAX = 1_000_000;
export const TAILLE_CSV_MAX = 64 * 1024 * 1024;

/**
 * Lines per transaction: each transaction gives the screens one change event,
 * and a kept copy of a 50,000-record table is patched once per event.
 */
export const LOT_IMPORT_CSV = 250;

/** Within the limits above, by a scan that allocates nothing per line. */
export function tailleCsvAcceptable(texte: string): boolean {
  let lignes = 0;
  let debut = 0;
  while (debut <= texte.length) {
    let fin = texte.indexOf('\n', debut);
    if (fin < 0) fin = texte.length;
    if (fin - debut > LONGUEUR_LIGNE_CSV_MAX) return false;
    if (++lignes > LIGNES_CSV_MAX + 1) return false;
    debut = fin + 1;
  }
  return true;
}

const TYPES_NUMERIQUES: ReadonlySet<string> = new Set(['entier', 'decimal', 'montant']);

/** Cells of one line; a quote toggles quoting, two quotes inside give one; every cell trimmed. */
export function analyserLigneCsv(ligne: string, separateur: string): string[] {
  const cellules: string[] = [];
  let cellule = '';
  let guillemets = false;
  for (let i = 0; i < ligne.length; i++) {
    const c = ligne[i];
    if (guillemets) {
      if (c === '"' && ligne[i + 1] === '"') {
        cellule += '"';
        i++;
      } else if (c === '"') guillemets = false;
      else cellule += c;
    } else if (c === '"') guillemets = true;
    else if (c === separateur) {
      cellules.push(cellule.trim());
      cellule = '';
    } else cellule += c;
  }
  cellules.push(cellule.trim());
  return cellules;
}

/**
 * The line ends inside a quoted cell that opened at the start of its cell. Our
 * export (and spreadsheets) quote multi-line notes that way; a stray quote in
 * the middle of a text does not carry the cell over to the next line.
 */
function finitDansUneCellule(ligne: string, separateur: string): boolean {
  let guillemets = false;
  let debutCellule = true;
  let ouvertAuDebut = false;
  for (let i = 0; i < ligne.length; i++) {
    const c = ligne[i];
    if (guillemets) {
      if (c === '"' && ligne[i + 1] === '"') i++;
      else if (c === '"') guillemets = false;
    } else if (c === '"') {
      guillemets = true;
      ouvertAuDebut = debutCellule;
    } else if (c === separateur) debutCellule = true;
    else if (!/\s/.test(c)) debutCellule = false;
  }
  return guillemets && ouvertAuDebut;
}

export function separateurCsv(premiereLigne: string): ';' | ',' {
  return premiereLigne.includes(';') ? ';' : ',';
}

/**
 * Logical lines of a file: byte order mark dropped, CR LF or LF, blank lines
 * dropped. A quoted cell may hold line breaks (notes exported from a
 * `textarea`), so such a line continues on the next ones.
 */
export function lignesCsv(texte: string): { lignes: string[]; separateur: ';' | ',' } {
  const physiques = texte.replace(/^\uFEFF/, '').split(/\r?\n/);
  const premiere = physiques.find((l) => l.trim() !== '') ?? '';
  const separateur = separateurCsv(premiere);
  const lignes: string[] = [];
  let enCours: string | null = null;
  for (const ligne of physiques) {
    if (enCours !== null) {
      enCours += '\n' + ligne;
    } else if (ligne.trim() === '') {
      continue;
    } else {
      enCours = ligne;
    }
    if (!finitDansUneCellule(enCours, separateur)) {
      lignes.push(enCours);
      enCours = null;
    }
  }
  if (enCours !== null) lignes.push(enCours);
  return { lignes, separateur };
}

/** Column index → field, by key or label, case-insensitive; unknown headers are left out. */
export function colonnesCsv(module: DescripteurModule, entetes: readonly string[]): Map<number, DescripteurChamp> {
  const colonnes = new Map<number, DescripteurChamp>();
  entetes.forEach((entete, i) => {
    const nom = entete.toLowerCase();
    const champ = module.champs.find((c) => c.cle.toLowerCase() === nom || c.libelle.toLowerCase() === nom);
    if (champ) colonnes.set(i, champ);
  });
  return colonnes;
}

/** "45 000" → 45000, "12,5" → 12.5, '' → 0; anything unreadable → 0. */
export function nombreCsv(cellule: string): number {
  const n = Number(cellule.replace(/\s/g, '').replace(',', '.'));
  return Number.isFinite(n) ? n : 0;
}

/** Produces the `auto` values of an import: references never repeat within one file. */
export function producteurAuto(maintenant: () => Date = () => new Date()) {
  const dejaDonnees = new Set<string>();
  return (champ: DescripteurChamp): string | undefined => {
    const regle = champ.auto;
    if (!regle) return undefined;
    const instant = maintenant();
    if (regle.type === 'date_du_jour') return dateDuJour(instant);
    // A reference carries the clock's last four digits: lines written within
    // the same millisecond would share one, so the next free millisecond is taken.
    let decalage = 0;
    let ref = referenceAuto(regle.prefixe, instant);
    while (dejaDonnees.has(ref) && decalage < 10000) {
      decalage++;
      ref = referenceAuto(regle.prefixe, new Date(instant.getTime() + decalage));
    }
    dejaDonnees.add(ref);
    return ref;
  };
}

/** One record from one line: mapped cells, then `auto` values, then computed fields. */
export function ficheDepuisLigne(
  module: DescripteurModule,
  colonnes: ReadonlyMap<number, DescripteurChamp>,
  cellules: readonly string[],
  auto: (champ: DescripteurChamp) => string | undefined,
): ValeursFiche {
  const fiche: ValeursFiche = { est_exemple: false };
  for (const [i, champ] of colonnes) {
    if (i >= cellules.length) continue;
    fiche[champ.cle] = TYPES_NUMERIQUES.has(champ.type) ? nombreCsv(cellules[i]) : cellules[i];
  }
  for (const champ of module.champs) {
    if (champ.type === 'calcule') continue;
    const valeur = fiche[champ.cle];
    if (valeur === undefined || valeur === null || valeur === '') {
      const produite = auto(champ);
      if (produite !== undefined) fiche[champ.cle] = produite;
    }
  }
  return appliquerCalculs(module, fiche);
}

export interface OptionsImportCsv {
  peutEcrire: boolean;
  ecrivain: EcrivainFiches;
  maintenant?: () => Date;
  /** Lines handled so far out of all the file's lines, after each lot. */
  surProgression?: (faites: number, total: number) => void;
}

export interface ResultatImportCsv {
  ok: boolean;
  message: string;
  /** Lines whose write succeeded. */
  importees: number;
}

/** Lines one by one: a writer that cannot group, or a lot refused whole. */
async function ecrireUneAUne(ecrivain: EcrivainFiches, table: string, fiches: readonly ValeursFiche[]): Promise<number> {
  let ecrites = 0;
  for (const fiche of fiches) {
    try {
      if ((await ecrivain.ecrire(table, fiche)).ok) ecrites++;
    } catch {
      // a writer that throws refuses this line only
    }
  }
  return ecrites;
}

/** Reads the file's text and writes one new record per line; a refused line is skipped. */
export async function importerCsv(
  module: DescripteurModule,
  texte: string,
  { peutEcrire, ecrivain, maintenant, surProgression }: OptionsImportCsv,
): Promise<ResultatImportCsv> {
  if (!peutEcrire) return { ok: false, message: MESSAGES_IMPORT_CSV.lecteur, importees: 0 };
  if (!tailleCsvAcceptable(texte)) return { ok: false, message: MESSAGES_IMPORT_CSV.tropGrand, importees: 0 };
  let lignes: string[];
  let separateur: ';' | ',';
  let colonnes: Map<number, DescripteurChamp>;
  try {
    ({ lignes, separateur } = lignesCsv(texte));
    if (lignes.length < 2) return { ok: false, message: MESSAGES_IMPORT_CSV.vide, importees: 0 };
    colonnes = colonnesCsv(module, analyserLigneCsv(lignes[0], separateur));
  } catch {
    return { ok: false, message: MESSAGES_IMPORT_CSV.illisible, importees: 0 };
  }
  // A header naming no field of the module (another module's file, a wrong
  // encoding) would create one empty record per line.
  if (colonnes.size === 0) return { ok: false, message: MESSAGES_IMPORT_CSV.illisible, importees: 0 };
  const auto = producteurAuto(maintenant);
  const total = lignes.length - 1;
  let importees = 0;
  surProgression?.(0, total);
  for (let debut = 1; debut < lignes.length; debut += LOT_IMPORT_CSV) {
    const lot = lignes
      .slice(debut, debut + LOT_IMPORT_CSV)
      .map((l) => ficheDepuisLigne(module, colonnes, analyserLigneCsv(l, separateur), auto));
    const groupees = ecrivain.ecrireLot ? await ecrivain.ecrireLot(module.table, lot).catch(() => false) : false;
    importees += groupees ? lot.length : await ecrireUneAUne(ecrivain, module.table, lot);
    surProgression?.(Math.min(debut - 1 + LOT_IMPORT_CSV, total), total);
  }
  return { ok: true, message: MESSAGES_IMPORT_CSV.importees(importees), importees };
}
