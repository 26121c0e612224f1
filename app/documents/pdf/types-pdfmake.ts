// The part of pdfmake's document definition this module writes. The library
// ships no types; these name only what the layout uses.

export type Marges = [number, number, number, number];

export interface FormeCanevas {
  type: 'rect' | 'line';
  x?: number;
  y?: number;
  w?: number;
  h?: number;
  x1?: number;
  y1?: number;
  x2?: number;
  y2?: number;
  color?: string;
  lineWidth?: number;
  lineColor?: string;
  dash?: { length: number; space?: number };
}

export interface NoeudPdf {
  text?: string | NoeudPdf[];
  stack?: NoeudPdf[];
  columns?: NoeudPdf[];
  columnGap?: number;
  canvas?: FormeCanevas[];
  image?: string;
  /** An SVG document, drawn as vectors; its texts take the document's font. */
  svg?: string;
  fit?: [number, number];
  table?: {
    headerRows?: number;
    dontBreakRows?: boolean;
    widths: (number | string)[];
    body: NoeudPdf[][];
  };
  layout?: DispositionTableau;
  width?: number | string;
  margin?: Marges;
  alignment?: 'left' | 'center' | 'right';
  fontSize?: number;
  lineHeight?: number;
  bold?: boolean;
  italics?: boolean;
  color?: string;
  fillColor?: string;
  unbreakable?: boolean;
  /** "break-all" lets a word longer than the line wrap anywhere instead of running off the paper. */
  wordBreak?: 'normal' | 'break-all';
}

export interface NoeudTableau {
  table: { body: unknown[][]; widths: unknown[] };
}

export interface DispositionTableau {
  hLineWidth: (i: number, noeud: NoeudTableau) => number;
  vLineWidth: (i: number, noeud: NoeudTableau) => number;
  hLineColor: (i: number, noeud: NoeudTableau) => string;
  vLineColor: (i: number, noeud: NoeudTableau) => string;
  paddingLeft: () => number;
  paddingRight: () => number;
  paddingTop: () => number;
  paddingBottom: () => number;
}

export interface DefinitionPdf {
  pageSize: 'A4';
  pageOrientation: 'portrait' | 'landscape';
  pageMargins: Marges;
  defaultStyle: { font: string; fontSize: number; color: string; lineHeight?: number };
  info: { title: string };
  content: NoeudPdf[];
  footer: (page: number, pages: number) => NoeudPdf;
}

/** A receipt's or label's own paper, in points; a receipt's height follows its content. */
export interface DefinitionPdfComptoir extends Omit<DefinitionPdf, 'pageSize' | 'footer'> {
  pageSize: { width: number; height: number | 'auto' };
}
