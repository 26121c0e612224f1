// Which fields hold money. Three uses read the catalogue with different word
// lists (kept here as data); the rule over a field is written once.

/**
 * `montant`: sorting, totals, the amount format and documents.
 * `colonneTelephone`: the money column of the phone list.
 * `libelle`: the label shortener, which appends the currency to money fields.
 */
export type UsageArgent = 'montant' | 'colonneTelephone' | 'libelle';

interface RegleArgent {
  /** A computed field is money when its key contains one of these... */
  mots: readonly string[];
  /** ...and none of these. */
  exclus: readonly string[];
  /** A computed field whose label names a currency is money too. */
  deviseAuLibelle: boolean;
}

export const REGLES_ARGENT: Readonly<Record<UsageArgent, RegleArgent>> = {
  montant: {
    mots: ['total', 'reste', 'valeur', 'montant', 'cout', 'recette'],
    exclus: [],
    deviseAuLibelle: false,
  },
  colonneTelephone: {
    mots: ['montant', 'solde', 'total', 'verse', 'attendu', 'arriere', 'avance', 'cout', 'prix', 'part_'],
    exclus: ['moyenne', 'pct'],
    deviseAuLibelle: false,
  },
  libelle: {
    mots: ['montant', 'solde', 'total', 'part_', 'reste', 'arriere', 'avance', 'cout', 'prix'],
    exclus: ['moyenne', 'pct', 'pourcent'],
    deviseAuLibelle: true,
  },
};

/** The members of a field descriptor the rule reads. */
export interface ChampArgent {
  cle: string;
  type: string;
  libelle?: string;
}

/** The label names a local currency as a whole word. */
export function nommeDevise(texte: string): boolean {
  return /(?<![\p{L}\p{N}])(?:FCFA|XAF|XOF|CDF|F CFA)(?![\p{L}\p{N}])/iu.test(texte);
}

/** Amounts typed by the user are always money; a computed field by its key (and, for labels, its label). */
export function estChampArgent(champ: ChampArgent | undefined, usage: UsageArgent): boolean {
  if (!champ) return false;
  if (champ.type === 'montant') return true;
  if (champ.type !== 'calcule') return false;
  const regle = REGLES_ARGENT[usage];
  const cle = champ.cle.toLowerCase();
  if (regle.exclus.some((m) => cle.includes(m))) return false;
  if (regle.deviseAuLibelle && nommeDevise((champ.libelle ?? '').trim() || champ.cle)) return true;
  return regle.mots.some((m) => cle.includes(m));
}
