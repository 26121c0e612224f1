// Receipts and device labels as pdfmake definitions, on their own paper: the
// roll's width with the content's height, or the label's fixed size.
import { svgQr } from '../../records';
import type { LigneTicket, ModeleComptoir, ModeleEtiquette, ModeleTicket } from '../comptoir/modele';
import { coteQrMm } from '../comptoir/page';
import { POLICE_PDF } from './definition';
import type { DefinitionPdfComptoir, NoeudPdf } from './types-pdfmake';

const PT_PAR_MM = 72 / 25.4;
export const mmEnPt = (mm: number) => Math.round(mm * PT_PAR_MM * 100) / 100;

const NOIR = '#000000';
const GRIS = '#222222';

/** A word longer than this would run off a 48 mm line at the receipt's size. */
const MOT_MAX = 18;
const coupure = (texte: string): Pick<NoeudPdf, 'wordBreak'> =>
  texte.split(/\s+/).some((mot) => Array.from(mot).length > MOT_MAX) ? { wordBreak: 'break-all' } : {};

function tirets(largeur: number, marge: [number, number] = [3, 3]): NoeudPdf {
  return {
    canvas: [{ type: 'line', x1: 0, y1: 0, x2: largeur, y2: 0, lineWidth: 0.6, lineColor: NOIR, dash: { length: 2, space: 1.5 } }],
    margin: [0, marge[0], 0, marge[1]],
  };
}

function ligneTexte(l: LigneTicket): NoeudPdf {
  return {
    text: [
      { text: `${l.libelle} : `, color: GRIS },
      { text: l.valeur, bold: l.fort === true },
    ],
    ...coupure(l.valeur),
    margin: [0, 0, 0, 1],
  };
}

function ligneMontant(l: LigneTicket): NoeudPdf {
  return {
    columns: [
      { text: l.libelle, width: '*', bold: l.fort === true },
      { text: l.valeur, width: 'auto', alignment: 'right', bold: l.fort === true },
    ],
    columnGap: 4,
    margin: [0, 0, 0, 1],
  };
}

function definitionTicket(m: ModeleTicket): DefinitionPdfComptoir {
  const utile = mmEnPt(m.utileMm);
  const cote = mmEnPt(coteQrMm(m));
  const taille = m.largeurMm === 80 ? 9 : 8;
  const signatures: NoeudPdf = {
    columns: m.signatures.map((s) => ({
      width: '*',
      stack: [
        { canvas: [{ type: 'line', x1: 0, y1: 0, x2: (utile - 8 * (m.signatures.length - 1)) / m.signatures.length, y2: 0, lineWidth: 0.6, lineColor: NOIR }] },
        { text: s, fontSize: taille - 1.5, alignment: 'center', margin: [0, 2, 0, 0] },
      ],
    })),
    columnGap: 8,
    margin: [0, 30, 0, 4],
  };
  const content: NoeudPdf[] = [
    ...m.entete.map((l, i): NoeudPdf => ({ text: l, alignment: 'center', bold: i === 0, fontSize: i === 0 ? taille + 1.5 : taille, ...coupure(l) })),
    tirets(utile, [4, 3]),
    { text: m.titre.toUpperCase(), alignment: 'center', bold: true },
    { text: m.reference, alignment: 'center', bold: true, fontSize: taille * 1.9, margin: [0, 1, 0, 4], ...coupure(m.reference) },
    ...m.lignes.map(ligneTexte),
    tirets(utile),
    ...m.montants.map(ligneMontant),
    tirets(utile),
  ];
  if (m.notes) content.push({ text: [{ text: `${m.notes.libelle} :\n`, color: GRIS }, { text: m.notes.valeur }], ...coupure(m.notes.valeur), margin: [0, 0, 0, 3] });
  if (m.garantie) content.push({ text: m.garantie, alignment: 'center', bold: true, margin: [0, 3, 0, 0] });
  content.push(signatures);
  if (m.qr) content.push({ svg: svgQr(m.qr, cote), width: cote, alignment: 'center', margin: [0, 6, 0, 2] });
  content.push({ text: m.pied, alignment: 'center', fontSize: taille - 2, color: GRIS });
  const cote_ = mmEnPt((m.largeurMm - m.utileMm) / 2);
  return {
    pageSize: { width: mmEnPt(m.largeurMm), height: 'auto' },
    pageOrientation: 'portrait',
    pageMargins: [cote_, mmEnPt(3), cote_, mmEnPt(4)],
    defaultStyle: { font: POLICE_PDF, fontSize: taille, color: NOIR, lineHeight: 1.1 },
    info: { title: `${m.titre} ${m.reference}` },
    content,
  };
}

function definitionEtiquette(m: ModeleEtiquette): DefinitionPdfComptoir {
  const cote = mmEnPt(coteQrMm(m));
  const textes: NoeudPdf = { width: '*', stack: m.lignes.map((l): NoeudPdf => ({ text: l, fontSize: 6.5, ...coupure(l) })) };
  return {
    // A landscape sheet: pdfmake would swap a width larger than the height otherwise.
    pageSize: { width: mmEnPt(m.largeurMm), height: mmEnPt(m.hauteurMm) },
    pageOrientation: 'landscape',
    pageMargins: [mmEnPt(2), mmEnPt(1.5), mmEnPt(2), 0],
    defaultStyle: { font: POLICE_PDF, fontSize: 6.5, color: NOIR, lineHeight: 1.05 },
    info: { title: `Étiquette ${m.reference}` },
    content: [
      // The reference across the whole sticker, then the code beside what identifies the device.
      { text: m.reference, bold: true, fontSize: 12, margin: [0, 0, 0, 2], ...coupure(m.reference) },
      { columns: m.qr ? [{ svg: svgQr(m.qr, cote), width: cote }, textes] : [textes], columnGap: mmEnPt(2) },
    ],
  };
}

export function definitionComptoirPdf(modele: ModeleComptoir): DefinitionPdfComptoir {
  return modele.genre === 'ticket' ? definitionTicket(modele) : definitionEtiquette(modele);
}
