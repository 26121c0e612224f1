// CSV import: every line of a file creates a new record of the module, written
// through the screen's writer (local, training or LAN) in file order, a few
// hundred lines per transaction where the writer can group them.
import {
  appliquerCalculs,
  dateDuJour,
  lireTranche,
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
 * and in WebKit each commit of the store costs tens of milliseconds whatever
 * its size, so fewer, larger lots import faster; the page's thread still
 * breathes between them.
 */
export const LOT_IMPORT_CSV = 500;

/** Characters decoded per slice of the file: each slice's lines are parsed in one go. */
const TRANCHE_CSV = 1024 * 1024;

class CsvTropGrand extends Error {}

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

const BLANCS_ASCII = new Set([0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x20]);
const estBlanc = (c: string) => {
  const code = c.charCodeAt(0);
  return code < 0x80 ? BLANCS_ASCII.has(code) : /\s/.test(c);
};

export function separateurCsv(premiereLigne: string): ';' | ',' {
  return premiereLigne.includes(';') ? ';' : ',';
}

/**
 * Logical lines of a file given piece by piece: byte order mark dropped, CR LF
 * or LF, blank lines dropped. A quoted cell that opens at the start of its
 * cell may hold line breaks (our export and spreadsheets quote multi-line
 * notes that way), so such a line continues on the next ones; a stray quote in
 * the middle of a text does not carry the cell over. A quote still open at the
 * end of the file was not a multi-line cell: the lines it held are given back
 * one record each.
 */
export class DecoupeurCsv {
  separateur: ';' | ',' | null = null;
  private reste = '';
  private debut = true;
  /** Physical lines of the logical line still open in a quoted cell. */
  private ouvertes: string[] = [];
  private guillemets = false;
  private debutCellule = true;
  private ouvertAuDebut = false;

  constructor(
    private readonly surLigne: (ligne: string) => void,
    /** Longest physical line taken; a longer one throws. */
    private readonly longueurMax = Infinity,
  ) {}

  ajouter(texte: string): void {
    if (this.debut && texte !== '') {
      this.debut = false;
      if (texte.charCodeAt(0) === 0xfeff) texte = texte.slice(1);
    }
    let debut = 0;
    for (;;) {
      const fin = texte.indexOf('\n', debut);
      if (fin < 0) break;
      const morceau = texte.slice(debut, fin);
      const ligne = this.reste === '' ? morceau : this.reste + morceau;
      this.reste = '';
      this.physique(ligne);
      debut = fin + 1;
    }
    this.reste += texte.slice(debut);
    if (this.reste.length > this.longueurMax) throw new CsvTropGrand();
  }

  terminer(): void {
    const reste = this.reste;
    this.reste = '';
    this.physique(reste);
    for (const ligne of this.ouvertes) if (ligne.trim() !== '') this.surLigne(ligne);
    this.ouvertes = [];
  }

  private physique(brute: string): void {
    const ligne = brute.endsWith('\r') ? brute.slice(0, -1) : brute;
    if (ligne.length > this.longueurMax) throw new CsvTropGrand();
    if (this.ouvertes.length === 0) {
      if (ligne.trim() === '') return;
      this.separateur ??= separateurCsv(ligne);
      this.guillemets = false;
      this.debutCellule = true;
      this.ouvertAuDebut = false;
    }
    if (this.finitDansUneCellule(ligne)) this.ouvertes.push(ligne);
    else if (this.ouvertes.length === 0) this.surLigne(ligne);
    else {
      this.ouvertes.push(ligne);
      this.surLigne(this.ouvertes.join('\n'));
      this.ouvertes = [];
    }
  }

  /** Carries the quoting state over the line: the line break of an open cell is part of its text. */
  private finitDansUneCellule(ligne: string): boolean {
    const separateur = this.separateur;
    let { guillemets, debutCellule, ouvertAuDebut } = this;
    for (let i = 0; i < ligne.length; i++) {
      const c = ligne[i];
      if (guillemets) {
        if (c === '"' && ligne[i + 1] === '"') i++;
        else if (c === '"') guillemets = false;
      } else if (c === '"') {
        guillemets = true;
        ouvertAuDebut = debutCellule;
      } else if (c === separateur) debutCellule = true;
      else if (!estBlanc(c)) debutCellule = false;
    }
    this.guillemets = guillemets;
    this.debutCellule = debutCellule;
    this.ouvertAuDebut = ouvertAuDebut;
    return guillemets && ouvertAuDebut;
  }
}

/** Logical lines of a whole text (see `DecoupeurCsv`). */
export function lignesCsv(texte: string): { lignes: string[]; separateur: ';' | ',' } {
  const lignes: string[] = [];
  const decoupeur = new DecoupeurCsv((l) => lignes.push(l));
  decoupeur.ajouter(texte);
  decoupeur.terminer();
  return { lignes, separateur: decoupeur.separateur ?? ',' };
}

/** The file's text a slice at a time: a Blob decoded as UTF-8 as it is read, a text cut in pieces. */
async function parcourirCsv(source: Blob | string, surTexte: (texte: string) => Promise<void> | void): Promise<void> {
  if (typeof source === 'string') {
    for (let debut = 0; debut < source.length; debut += TRANCHE_CSV) await surTexte(source.slice(debut, debut + TRANCHE_CSV));
    return;
  }
  const decodeur = new TextDecoder('utf-8');
  for (let debut = 0; debut < source.size; debut += TRANCHE_CSV) {
    const octets = await lireTranche(source, debut, Math.min(debut + TRANCHE_CSV, source.size));
    await surTexte(decodeur.decode(octets, { stream: true }));
  }
  await surTexte(decodeur.decode());
}

/**
 * Logical lines of the file, counted by a first reading that keeps none of
 * them; null when the file passes the limits (too many lines, one too long).
 */
async function compterLignesCsv(source: Blob | string): Promise<number | null> {
  let lignes = 0;
  const decoupeur = new DecoupeurCsv(() => {
    if (++lignes > LIGNES_CSV_MAX + 1) throw new CsvTropGrand();
  }, LONGUEUR_LIGNE_CSV_MAX);
  try {
    await parcourirCsv(source, (t) => decoupeur.ajouter(t));
    decoupeur.terminer();
  } catch (e) {
    if (e instanceof CsvTropGrand) return null;
    throw e;
  }
  return lignes;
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

/**
 * Reads the file a slice at a time and writes one new record per line, a lot
 * at a time as the lines come; a refused line is skipped. A first reading
 * checks the limits and counts the lines, so that nothing is written from a
 * file that passes them.
 */
export async function importerCsv(
  module: DescripteurModule,
  source: Blob | string,
  { peutEcrire, ecrivain, maintenant, surProgression }: OptionsImportCsv,
): Promise<ResultatImportCsv> {
  if (!peutEcrire) return { ok: false, message: MESSAGES_IMPORT_CSV.lecteur, importees: 0 };
  if (typeof source !== 'string' && source.size > TAILLE_CSV_MAX) return { ok: false, message: MESSAGES_IMPORT_CSV.tropGrand, importees: 0 };
  let nombre: number | null;
  try {
    nombre = await compterLignesCsv(source);
  } catch {
    return { ok: false, message: MESSAGES_IMPORT_CSV.illisible, importees: 0 };
  }
  if (nombre === null) return { ok: false, message: MESSAGES_IMPORT_CSV.tropGrand, importees: 0 };
  if (nombre < 2) return { ok: false, message: MESSAGES_IMPORT_CSV.vide, importees: 0 };
  const total = nombre - 1;

  let colonnes: Map<number, DescripteurChamp> | null = null;
  let attente: string[] = [];
  const decoupeur = new DecoupeurCsv((l) => attente.push(l));
  const auto = producteurAuto(maintenant);
  let faites = 0;
  let importees = 0;
  const ecrireLot = async (lignes: readonly string[]) => {
    const separateur = decoupeur.separateur ?? ',';
    const lot = lignes.map((l) => ficheDepuisLigne(module, colonnes as Map<number, DescripteurChamp>, analyserLigneCsv(l, separateur), auto));
    const groupees = ecrivain.ecrireLot ? await ecrivain.ecrireLot(module.table, lot).catch(() => false) : false;
    importees += groupees ? lot.length : await ecrireUneAUne(ecrivain, module.table, lot);
    faites += lot.length;
    surProgression?.(faites, total);
  };
  /** False when the header names no field of the module. */
  const ecrirePrets = async (tout: boolean): Promise<boolean> => {
    if (!colonnes) {
      if (attente.length === 0) return true;
      colonnes = colonnesCsv(module, analyserLigneCsv(attente[0], decoupeur.separateur ?? ','));
      // A header naming no field of the module (another module's file, a wrong
      // encoding) would create one empty record per line.
      if (colonnes.size === 0) return false;
      attente = attente.slice(1);
      surProgression?.(0, total);
    }
    let debut = 0;
    for (; attente.length - debut >= LOT_IMPORT_CSV || (tout && debut < attente.length); debut += LOT_IMPORT_CSV)
      await ecrireLot(attente.slice(debut, debut + LOT_IMPORT_CSV));
    attente = attente.slice(debut);
    return true;
  };
  let connues = true;
  try {
    await parcourirCsv(source, async (texte) => {
      if (!connues) return;
      decoupeur.ajouter(texte);
      connues = await ecrirePrets(false);
    });
    if (connues) {
      decoupeur.terminer();
      connues = await ecrirePrets(true);
    }
  } catch {
    // The file became unreadable half-way: what was written stays, and is counted.
    return { ok: false, message: MESSAGES_IMPORT_CSV.illisible, importees };
  }
  if (!connues) return { ok: false, message: MESSAGES_IMPORT_CSV.illisible, importees: 0 };
  return { ok: true, message: MESSAGES_IMPORT_CSV.importees(importees), importees };
}
