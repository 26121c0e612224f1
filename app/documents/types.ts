// Shapes shared by the document model, its preferences and the renderers.
import type { ProfilOrganisation } from '../records';

export type Orientation = 'portrait' | 'landscape';
export const ORIENTATIONS: readonly Orientation[] = ['portrait', 'landscape'];

/** `contrat` is kept in the stored preferences although no screen produces it. */
export type TypeDocument = 'fiche' | 'liste' | 'vierge' | 'contrat';
export const TYPES_DOCUMENT: readonly TypeDocument[] = ['fiche', 'liste', 'vierge', 'contrat'];

export type AlignementH = 'left' | 'center' | 'right';
export type AlignementV = 'top' | 'middle' | 'bottom';
export type Densite = 'compact' | 'normal' | 'confort';
export const ALIGNEMENTS_H: readonly AlignementH[] = ['left', 'center', 'right'];
export const ALIGNEMENTS_V: readonly AlignementV[] = ['top', 'middle', 'bottom'];
export const DENSITES: readonly Densite[] = ['compact', 'normal', 'confort'];

/** A stored style names only what the user chose; the rest is resolved. */
export interface StyleCellule {
  h?: AlignementH;
  v?: AlignementV;
  pad?: Densite;
}

export interface StyleResolu {
  h: AlignementH;
  v: AlignementV;
  pad: Densite;
}

/** Table preferences of one module. */
export interface PreferencesTableau {
  densiteGlobale: Densite;
  /** Field key → style. */
  colonnes: Record<string, StyleCellule>;
  /** Record id (or `__header__`) + "::" + field key → style. */
  cellules: Record<string, StyleCellule>;
}

export interface PreferencesOrientation {
  fiche: Orientation;
  liste: Orientation;
  vierge: Orientation;
  contrat: Orientation;
  /** The orientation chosen last, whatever the kind. */
  derniere: Orientation;
}

/** What a document shows of the organisation profile. */
export type StructureDocument = Pick<
  ProfilOrganisation,
  | 'nomOrganisme'
  | 'niveaux'
  | 'mentionsDroite'
  | 'villeSignature'
  | 'signataireTitre'
  | 'signataireNom'
  | 'signataireFonction'
  | 'afficherLogo'
  | 'logoDataUrl'
  | 'apposerSignature'
  | 'signatureDataUrl'
  | 'apposerCachet'
  | 'cachetDataUrl'
>;

/** One document, ready for the PDF, the print page and the A4 viewer alike. */
export interface ModeleDocument {
  titre: string;
  reference?: string;
  /** JJ/MM/AAAA. */
  dateDocument: string;
  structure: StructureDocument;
  entetes: string[];
  lignes: string[][];
  ligneTotaux?: string[];
  /** Horizontal alignment per column. */
  alignements: AlignementH[];
  /** Header style per column. */
  alignementsEntetes: StyleCellule[];
  /** Style per row, per column. */
  alignementsCellules: StyleCellule[][];
  densiteTableau: Densite;
  /** Percent per column; absent means equal shares. */
  largeursColonnes?: number[];
  signable: boolean;
  orientation: Orientation;
}

/** A record as documents read it: its values and its id. */
export type FicheDocument = Record<string, unknown> & { id: string };
