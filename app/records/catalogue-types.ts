// Shapes of the module catalogue and of the records it describes.

export type TypeChamp =
  | 'texte'
  | 'date'
  | 'select'
  | 'statut'
  | 'entier'
  | 'montant'
  | 'calcule'
  | 'textarea'
  | 'decimal'
  | 'booleen';

/** Values of a record: field keys to stored values (texts, numbers, flags). */
export type ValeursFiche = Record<string, unknown>;

/** How a new record's value is proposed. */
export type RegleAuto =
  | { type: 'reference'; prefixe: string }
  | { type: 'date_du_jour' };

export type FormuleCalcul = (valeurs: ValeursFiche) => number;

export interface DescripteurChamp {
  cle: string;
  libelle: string;
  type: TypeChamp;
  obligatoire?: boolean;
  court?: boolean;
  options?: readonly string[];
  auto?: RegleAuto;
  /** Present on every `calcule` field. */
  calcule?: FormuleCalcul;
  /** Table of another module whose records this field names. */
  reference?: string;
  /** The field is shown and validated only while this holds. */
  afficheSi?: (valeurs: ValeursFiche) => boolean;
}

export interface DescripteurIndicateur {
  libelle: string;
  estMontant?: boolean;
  formule: (fiches: readonly ValeursFiche[]) => number;
  /**
   * When the value is the sum of one share per record (in list order), that
   * share: lists then add up shares kept per record instead of reading every
   * record again.
   */
  part?: (fiche: ValeursFiche) => number;
  unite?: string;
}

export interface DescripteurDocument {
  id: string;
  nom: string;
  format: 'A4';
  signable: true;
}

export interface DescripteurModule {
  id: string;
  nom: string;
  nomCourt: string;
  icone: string;
  table: string;
  objetCentral: string;
  champs: readonly DescripteurChamp[];
  colonnes: readonly string[];
  triDefaut: { colonne: string; sens: 'asc' | 'desc' };
  indicateurs: readonly DescripteurIndicateur[];
  documents: readonly DescripteurDocument[];
  /** Sample values (computed fields left out), three per module. */
  exemples: readonly ValeursFiche[];
}

/** Envelope that the write path puts on every module record. */
export interface EnveloppeFiche {
  id: string;
  op_uuid: string;
  version_enregistrement: number;
  cree_le: string;
  modifie_le: string;
  est_exemple?: boolean;
  est_formation?: boolean;
}

/** A stored module record: envelope plus the module's fields under their `cle`. */
export type FicheModule = EnveloppeFiche & ValeursFiche;
