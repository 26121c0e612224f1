// The document model as a pdfmake definition: pure data (plus the footer
// function the engine calls per page), so the layout is tested without the engine.
import { FORMATS_A4, LIBELLES_COURTS_ORIENTATION } from '../formats';
import { margesVerticalesPdf, rembourragePdf, taillePoliceTableauPt } from '../mesures';
import type { AlignementH, Densite, ModeleDocument, Orientation, StyleCellule } from '../types';
import type { DefinitionPdf, DispositionTableau, Marges, NoeudPdf } from './types-pdfmake';

export const POLICE_PDF = 'Roboto';

export const COULEURS_PDF = {
  texte: '#111318',
  bleu: '#1D3F91',
  or: '#E8A808',
  mentions: '#334155',
  lieuDate: '#475569',
  discret: '#5A6070',
  note: '#64748B',
  zebre: '#F8FAFC',
  blanc: '#FFFFFF',
  totaux: '#E4E7EC',
  traitFort: '#64748B',
  traitFin: '#94A3B8',
} as const;

export const MARGE_BAS_PDF = 42;
const PART_BLEUE = 0.74;

/** pdfkit reads only PNG and JPEG; anything else would abort the whole document. */
export function imageUtilisable(dataUrl: string | undefined | null): dataUrl is string {
  return typeof dataUrl === 'string' && /^data:image\/(png|jpe?g);base64,/i.test(dataUrl);
}

export function textePiedPdf(orientation: Orientation, page: number, pages: number): string {
  return `${LIBELLES_COURTS_ORIENTATION[orientation]} · Page ${page} sur ${pages}`;
}

export function bande(largeur: number): NoeudPdf {
  const bleu = Math.round(largeur * PART_BLEUE);
  return {
    canvas: [
      { type: 'rect', x: 0, y: 0, w: bleu, h: 5, color: COULEURS_PDF.bleu },
      { type: 'rect', x: bleu, y: 0, w: largeur - bleu, h: 5, color: COULEURS_PDF.or },
    ],
    margin: [0, 0, 0, 10],
  };
}

export function entete(modele: Pick<ModeleDocument, 'structure' | 'reference' | 'dateDocument'>): NoeudPdf {
  const s = modele.structure;
  const gauche = [s.nomOrganisme, ...(s.niveaux ?? [])].filter((l) => l && l.trim() !== '');
  const droite = [
    s.mentionsDroite,
    modele.reference ? `Réf. : ${modele.reference}` : '',
    `Date : ${modele.dateDocument}`,
  ].filter((l) => l && l.trim() !== '');
  const logo: NoeudPdf =
    s.afficherLogo && imageUtilisable(s.logoDataUrl)
      ? { image: s.logoDataUrl, fit: [96, 54], alignment: 'center' }
      : { text: '' };
  return {
    columns: [
      { width: '*', text: gauche.join('\n'), fontSize: 9.5, bold: true, color: COULEURS_PDF.bleu, alignment: 'left' },
      { width: 108, stack: [logo] },
      { width: '*', text: droite.join('\n'), fontSize: 8.5, color: COULEURS_PDF.mentions, alignment: 'right' },
    ],
    columnGap: 10,
    margin: [0, 0, 0, 10],
  };
}

export function doubleFilet(largeur: number): NoeudPdf {
  return {
    canvas: [
      { type: 'line', x1: 0, y1: 0.75, x2: largeur, y2: 0.75, lineWidth: 1.5, lineColor: COULEURS_PDF.bleu },
      { type: 'line', x1: 0, y1: 3.75, x2: largeur, y2: 3.75, lineWidth: 0.8, lineColor: COULEURS_PDF.or },
    ],
    margin: [0, 0, 0, 14],
  };
}

/** Padding of the density plus the room that stands for the vertical position. */
export function margesCellulePdf(style: StyleCellule | undefined, densite: Densite, orientation: Orientation): Marges {
  const pad = style?.pad ?? densite;
  const r = rembourragePdf(pad, orientation);
  const v = margesVerticalesPdf(style?.v ?? 'middle', pad);
  return [r.gauche, r.haut + v.dessus, r.droite, r.bas + v.dessous];
}

// Paddings live in each cell's margin: the engine's paddings are per row or per column, never per cell.
const DISPOSITION_TABLEAU: DispositionTableau = {
  hLineWidth: (i, n) => (i <= 1 || i === n.table.body.length ? 0.9 : 0.65),
  vLineWidth: (i, n) => (i === 0 || i === n.table.widths.length ? 0.9 : 0.65),
  hLineColor: (i, n) => (i === 0 || i === n.table.body.length ? COULEURS_PDF.traitFort : COULEURS_PDF.traitFin),
  vLineColor: (i, n) => (i === 0 || i === n.table.widths.length ? COULEURS_PDF.traitFort : COULEURS_PDF.traitFin),
  paddingLeft: () => 0,
  paddingRight: () => 0,
  paddingTop: () => 0,
  paddingBottom: () => 0,
};

export function largeursTableauPdf(modele: ModeleDocument): string[] {
  const n = modele.entetes.length;
  const l = modele.largeursColonnes;
  return l && l.length === n ? l.map((p) => `${p}%`) : modele.entetes.map(() => '*');
}

export function tableau(modele: ModeleDocument, orientation: Orientation): NoeudPdf {
  const n = modele.entetes.length;
  const densite = modele.densiteTableau ?? 'normal';
  const colonne = (i: number): AlignementH => modele.alignements[i] ?? 'left';
  const cellule = (texte: string | undefined, style: StyleCellule | undefined, i: number, extra: NoeudPdf): NoeudPdf => ({
    text: texte ?? '',
    alignment: style?.h ?? colonne(i),
    margin: margesCellulePdf(style, densite, orientation),
    ...extra,
  });
  const entetes = modele.entetes.map((t, i) =>
    cellule(t, modele.alignementsEntetes[i], i, { bold: true, color: COULEURS_PDF.blanc, fillColor: COULEURS_PDF.bleu }),
  );
  const lignes = modele.lignes.map((ligne, r) =>
    Array.from({ length: n }, (_, i) =>
      cellule(ligne[i], modele.alignementsCellules[r]?.[i], i, {
        fillColor: r % 2 === 1 ? COULEURS_PDF.zebre : COULEURS_PDF.blanc,
      }),
    ),
  );
  const corps = [entetes, ...lignes];
  if (modele.ligneTotaux) {
    const totaux = modele.ligneTotaux;
    corps.push(
      Array.from({ length: n }, (_, i) =>
        cellule(totaux[i], { h: colonne(i) }, i, { bold: true, fillColor: COULEURS_PDF.totaux }),
      ),
    );
  }
  return {
    table: { headerRows: 1, dontBreakRows: true, widths: largeursTableauPdf(modele), body: corps },
    layout: DISPOSITION_TABLEAU,
    fontSize: taillePoliceTableauPt(orientation, n),
  };
}

function blocSignature(modele: ModeleDocument): NoeudPdf {
  const s = modele.structure;
  const ville = s.villeSignature?.trim() || '________';
  const images: NoeudPdf[] = [];
  if (s.apposerSignature && imageUtilisable(s.signatureDataUrl)) {
    images.push({ width: 'auto', image: s.signatureDataUrl, fit: [105, 64] });
  }
  if (s.apposerCachet && imageUtilisable(s.cachetDataUrl)) {
    images.push({ width: 'auto', image: s.cachetDataUrl, fit: [72, 72] });
  }
  const pile: NoeudPdf[] = [
    { text: `Fait à ${ville}, le ${modele.dateDocument}`, fontSize: 8.5, color: COULEURS_PDF.lieuDate },
    { text: s.signataireFonction?.trim() || 'Le Responsable', bold: true, fontSize: 10 },
  ];
  if (images.length > 0) {
    // Star spacers on both sides keep the images centred whatever their fitted widths.
    pile.push({ columns: [{ width: '*', text: '' }, ...images, { width: '*', text: '' }], columnGap: 8 });
    pile.push({ text: 'Signature importée', fontSize: 7, italics: true, color: COULEURS_PDF.note });
  } else {
    pile.push({ text: 'Signature et cachet', fontSize: 8, color: COULEURS_PDF.discret, margin: [0, 18, 0, 32] });
  }
  const signataire = [s.signataireTitre, s.signataireNom].map((t) => t?.trim() ?? '').filter(Boolean).join(' ');
  if (signataire) pile.push({ text: signataire, bold: true, fontSize: 10, color: COULEURS_PDF.bleu });
  return {
    unbreakable: true,
    margin: [0, 22, 0, 0],
    columns: [
      { width: '*', text: '' },
      { width: 240, stack: pile, alignment: 'center' },
    ],
  };
}

export function definitionPdf(modele: ModeleDocument): DefinitionPdf {
  const orientation: Orientation = modele.orientation ?? 'portrait';
  const format = FORMATS_A4[orientation];
  const largeur = format.largeurUtilePt;
  const contenu: NoeudPdf[] = [
    bande(largeur),
    entete(modele),
    doubleFilet(largeur),
    {
      text: modele.titre.toUpperCase(),
      fontSize: 13.5,
      bold: true,
      color: COULEURS_PDF.texte,
      alignment: 'center',
      margin: [0, 0, 0, 12],
    },
  ];
  // The engine cannot lay out a table without columns.
  if (modele.entetes.length > 0) contenu.push(tableau(modele, orientation));
  if (modele.signable) contenu.push(blocSignature(modele));
  return {
    pageSize: 'A4',
    pageOrientation: orientation,
    pageMargins: [format.margePt, format.margePt, format.margePt, MARGE_BAS_PDF],
    defaultStyle: { font: POLICE_PDF, fontSize: format.taillePolicePt, color: COULEURS_PDF.texte },
    info: { title: modele.titre },
    content: contenu,
    footer: (page, pages) => ({
      text: textePiedPdf(orientation, page, pages),
      alignment: 'right',
      fontSize: 7.5,
      color: COULEURS_PDF.discret,
      margin: [28, 8, 28, 16],
    }),
  };
}
