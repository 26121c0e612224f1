// Page measures per orientation and paddings per density: one table for every rendering.
import type { Densite, Orientation, TypeDocument } from './types';

export interface FormatA4 {
  largeurPt: number;
  hauteurPt: number;
  /** Usable width between the PDF margins. */
  largeurUtilePt: number;
  margePt: number;
  /** Print page margin, in millimetres. */
  margeCssMm: number;
  /** Columns of a list document. */
  maxColonnes: number;
  /** Fields of a blank entry sheet. */
  maxChampsVierge: number;
  taillePolicePt: number;
}

export const FORMATS_A4: Readonly<Record<Orientation, Readonly<FormatA4>>> = {
  portrait: {
    largeurPt: 595.28,
    hauteurPt: 841.89,
    largeurUtilePt: 539,
    margePt: 28,
    margeCssMm: 12,
    maxColonnes: 6,
    maxChampsVierge: 5,
    taillePolicePt: 9,
  },
  landscape: {
    largeurPt: 841.89,
    hauteurPt: 595.28,
    largeurUtilePt: 786,
    margePt: 28,
    margeCssMm: 10,
    maxColonnes: 9,
    maxChampsVierge: 8,
    taillePolicePt: 8.5,
  },
};

export const LIBELLES_ORIENTATION: Readonly<Record<Orientation, string>> = {
  portrait: 'Portrait (A4 vertical)',
  landscape: 'Paysage (A4 horizontal)',
};

export const LIBELLES_COURTS_ORIENTATION: Readonly<Record<Orientation, string>> = {
  portrait: 'A4 Portrait',
  landscape: 'A4 Paysage',
};

export function orientationRecommandee(type: TypeDocument): Orientation {
  return type === 'liste' || type === 'vierge' ? 'landscape' : 'portrait';
}

export interface PaddingDensite {
  /** CSS padding of screen and print cells: vertical then horizontal. */
  css: string;
  pdfHorizontalPt: number;
  pdfVerticalPt: number;
}

export const PADDINGS_DENSITE: Readonly<Record<Densite, Readonly<PaddingDensite>>> = {
  compact: { css: '6px 9px', pdfHorizontalPt: 3.5, pdfVerticalPt: 3 },
  normal: { css: '10px 12px', pdfHorizontalPt: 5, pdfVerticalPt: 4.8 },
  confort: { css: '14px 16px', pdfHorizontalPt: 7.5, pdfVerticalPt: 7.2 },
};
