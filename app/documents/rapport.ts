// A report as a document: the product's header, a title and a period, then
// sections of summary lines, a chart as a picture and tables.
import type { AlignementH, StructureDocument } from './types';

export interface TableauRapport {
  titre: string;
  entetes: string[];
  lignes: string[][];
  alignements: AlignementH[];
  ligneTotaux?: string[];
}

export interface SectionRapport {
  titre: string;
  /** Figures as "label : value" lines. */
  resume: string[];
  /** The section's chart as a PNG data URL. */
  image?: string;
  tableaux: TableauRapport[];
}

export interface ModeleRapport {
  titre: string;
  periode: string;
  /** JJ/MM/AAAA. */
  dateDocument: string;
  structure: StructureDocument;
  sections: SectionRapport[];
}
