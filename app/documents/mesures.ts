// Cell measures that follow from a resolved style, for the renderers.
import { PADDINGS_DENSITE } from './formats';
import type { AlignementV, Densite, Orientation, StyleCellule } from './types';

export interface MargesPdf {
  gauche: number;
  droite: number;
  haut: number;
  bas: number;
}

/** Portrait tables are narrower: a little less side padding, never under 3.5 pt. */
export function rembourragePdf(pad: Densite, orientation: Orientation): MargesPdf {
  const densite = PADDINGS_DENSITE[pad] ?? PADDINGS_DENSITE.normal;
  const cote = orientation === 'landscape' ? densite.pdfHorizontalPt : Math.max(3.5, densite.pdfHorizontalPt - 0.5);
  return { gauche: cote, droite: cote, haut: densite.pdfVerticalPt, bas: densite.pdfVerticalPt };
}

/**
 * The PDF engine has no vertical alignment in table cells, so it is emulated
 * with extra room above or below the text.
 */
export function margesVerticalesPdf(v: AlignementV, pad: Densite): { dessus: number; dessous: number } {
  const u = pad === 'confort' ? 4 : pad === 'compact' ? 1.5 : 2.5;
  if (v === 'top') return { dessus: 0, dessous: 2 * u };
  if (v === 'bottom') return { dessus: 2 * u, dessous: 0 };
  return pad === 'confort' ? { dessus: u, dessous: u } : { dessus: 0, dessous: 0 };
}

/** Smaller text when many columns share the width. */
export function taillePoliceTableauPt(orientation: Orientation, colonnes: number): number {
  if (orientation === 'landscape') return colonnes >= 8 ? 8 : 8.5;
  return colonnes >= 6 ? 8.2 : 9;
}

/** Screen and print: the cell's own padding when it names one, else the document's density. */
export function paddingCss(style: StyleCellule | undefined, densite: Densite): string {
  return PADDINGS_DENSITE[style?.pad ?? densite]?.css ?? PADDINGS_DENSITE.normal.css;
}
