import { describe, expect, it } from 'vitest';
import type { ModeleDocument, Orientation, StyleCellule, Densite } from '../types';
import { COULEURS_PDF, definitionPdf, imageUtilisable, margesCellulePdf, textePiedPdf } from './definition';
import { policesRoboto } from './moteur';
import type { DefinitionPdf, NoeudPdf, NoeudTableau } from './types-pdfmake';
import { ficheReparation, listeReparations, pngDataUrl } from './test-outils';

const LOGO = pngDataUrl(4, 2, [29, 63, 145]);
const SIGNATURE = pngDataUrl(6, 3, [17, 19, 24]);
const CACHET = pngDataUrl(3, 3, [232, 168, 8]);

function tableau(def: DefinitionPdf): NonNullable<NoeudPdf['table']> & { noeud: NoeudPdf } {
  const noeud = def.content.find((n) => n.table);
  if (!noeud?.table) throw new Error('pas de tableau');
  return { ...noeud.table, noeud };
}

function signature(def: DefinitionPdf): NoeudPdf | undefined {
  return def.content.find((n) => n.unbreakable);
}

/** Every node of the definition, depth first. */
function noeuds(n: NoeudPdf | NoeudPdf[]): NoeudPdf[] {
  if (Array.isArray(n)) return n.flatMap(noeuds);
  const enfants = [...(n.stack ?? []), ...(n.columns ?? []), ...(n.table?.body.flat() ?? [])];
  return [n, ...enfants.flatMap(noeuds)];
}

const textes = (def: DefinitionPdf) => noeuds(def.content).map((n) => (typeof n.text === 'string' ? n.text : ''));
const images = (def: DefinitionPdf) => noeuds(def.content).filter((n) => n.image).map((n) => [n.image, n.fit]);

describe('page', () => {
  it.each<[Orientation, number, string, string]>([
    ['portrait', 9, 'A4 Portrait · Page 1 sur 2', 'A4 Portrait · Page 2 sur 2'],
    ['landscape', 8.5, 'A4 Paysage · Page 1 sur 2', 'A4 Paysage · Page 2 sur 2'],
  ])('%s: A4, margins 28/42, base font, footer per page', (orientation, police, pied1, pied2) => {
    const def = definitionPdf(listeReparations(3, orientation));
    expect(def).toMatchObject({
      pageSize: 'A4',
      pageOrientation: orientation,
      pageMargins: [28, 28, 28, 42],
      defaultStyle: { font: 'Roboto', fontSize: police, color: '#111318' },
    });
    expect(def.footer(1, 2)).toEqual({
      text: pied1,
      alignment: 'right',
      fontSize: 7.5,
      color: '#5A6070',
      margin: [28, 8, 28, 16],
    });
    expect(def.footer(2, 2).text).toBe(pied2);
  });

  it('a model without an orientation is portrait', () => {
    const modele = { ...listeReparations(2, 'portrait'), orientation: undefined } as unknown as ModeleDocument;
    expect(definitionPdf(modele).pageOrientation).toBe('portrait');
    expect(textePiedPdf('portrait', 3, 7)).toBe('A4 Portrait · Page 3 sur 7');
  });

  it.each<[Orientation, number, number]>([
    ['portrait', 399, 140],
    ['landscape', 582, 204],
  ])('%s: stripe blue on 74 %% of the usable width, gold after', (orientation, bleu, or) => {
    const [bande] = definitionPdf(listeReparations(2, orientation)).content;
    expect(bande.canvas).toEqual([
      { type: 'rect', x: 0, y: 0, w: bleu, h: 5, color: '#1D3F91' },
      { type: 'rect', x: bleu, y: 0, w: or, h: 5, color: '#E8A808' },
    ]);
    expect(bande.margin).toEqual([0, 0, 0, 10]);
  });

  it('header: organisation and levels left, mentions, reference and date right; then the double rule and the title', () => {
    const modele = listeReparations(1, 'portrait', { nomOrganisme: 'Atelier Volta', niveaux: ['Réparations', ' '] });
    const [, entete, filet, titre] = definitionPdf(modele).content;
    const [gauche, centre, droite] = entete.columns ?? [];
    expect(entete.columnGap).toBe(10);
    expect(gauche).toMatchObject({ width: '*', text: 'Atelier Volta\nRéparations', fontSize: 9.5, bold: true, color: '#1D3F91' });
    expect(centre.width).toBe(108);
    expect(droite).toMatchObject({ width: '*', fontSize: 8.5, color: '#334155', alignment: 'right' });
    expect(droite.text).toBe(`${modele.structure.mentionsDroite}\nRéf. : ATL-REP-001\nDate : 29/11/2026`);
    expect(filet.canvas?.map((c) => [c.lineWidth, c.lineColor, c.x2])).toEqual([
      [1.5, '#1D3F91', 539],
      [0.8, '#E8A808', 539],
    ]);
    expect((filet.canvas?.[1].y1 ?? 0) - (filet.canvas?.[0].y1 ?? 0)).toBe(3);
    expect(filet.margin).toEqual([0, 0, 0, 14]);
    expect(titre).toMatchObject({ fontSize: 13.5, bold: true, alignment: 'center', margin: [0, 0, 0, 12] });
    expect(titre.text).toBe('ÉTAT — FICHES DE RÉPARATION SMARTPHONES ET TABLETTES (ÉCRAN, BATTERIE, CHARGE)');
  });
});

describe('table', () => {
  it.each<[string, ModeleDocument, (string | number)[], number]>([
    ['record, portrait', ficheReparation('portrait'), ['34%', '66%'], 9],
    ['record, landscape', ficheReparation('landscape'), ['19%', '31%', '19%', '31%'], 8.5],
    ['list, portrait (6 columns)', listeReparations(2, 'portrait'), Array(6).fill('*'), 8.2],
    ['list, landscape (9 columns)', listeReparations(2, 'landscape'), Array(9).fill('*'), 8],
  ])('%s: repeated header row, unbreakable rows, widths and font size', (_, modele, largeurs, police) => {
    const t = tableau(definitionPdf(modele));
    expect(t.headerRows).toBe(1);
    expect(t.dontBreakRows).toBe(true);
    expect(t.widths).toEqual(largeurs);
    expect(t.noeud.fontSize).toBe(police);
  });

  it('header bold white on blue, zebra rows, totals row bold on grey', () => {
    const t = tableau(definitionPdf(listeReparations(3, 'portrait')));
    expect(t.body).toHaveLength(5);
    expect(t.body[0].map((c) => [c.bold, c.color, c.fillColor])).toEqual(Array(6).fill([true, '#FFFFFF', '#1D3F91']));
    expect(t.body.slice(1, 4).map((l) => l[0].fillColor)).toEqual(['#FFFFFF', '#F8FAFC', '#FFFFFF']);
    const totaux = t.body[4];
    expect(totaux[0].text).toBe('TOTAL (3)');
    expect(totaux.every((c) => c.bold && c.fillColor === '#E4E7EC')).toBe(true);
    expect(totaux.map((c) => c.alignment)).toEqual(['center', 'center', 'left', 'left', 'right', 'right']);
  });

  it.each<[string, number, boolean]>([
    ['one record', 1, false],
    ['two records', 2, true],
  ])('%s: totals row %s', (_, nombre, avecTotaux) => {
    const t = tableau(definitionPdf(listeReparations(nombre, 'portrait')));
    expect(t.body).toHaveLength(1 + nombre + (avecTotaux ? 1 : 0));
    expect(t.body.some((l) => String(l[0].text).startsWith('TOTAL ('))).toBe(avecTotaux);
  });

  it('cell alignment: the cell style, else the column entry', () => {
    const modele = listeReparations(2, 'portrait');
    modele.alignementsCellules[1][0] = { h: 'right', v: 'top', pad: 'compact' };
    modele.alignementsCellules[0][2] = {};
    const t = tableau(definitionPdf(modele));
    expect(t.body[2][0].alignment).toBe('right');
    expect(t.body[1][2].alignment).toBe(modele.alignements[2]);
    expect(t.body[2][0].margin).toEqual([3.5, 3, 3.5, 6]);
  });

  it.each<[StyleCellule | undefined, Densite, Orientation, [number, number, number, number]]>([
    [undefined, 'normal', 'portrait', [4.5, 4.8, 4.5, 4.8]],
    [undefined, 'normal', 'landscape', [5, 4.8, 5, 4.8]],
    [{ v: 'middle' }, 'confort', 'landscape', [7.5, 11.2, 7.5, 11.2]],
    [{ v: 'middle' }, 'compact', 'portrait', [3.5, 3, 3.5, 3]],
    [{ v: 'top', pad: 'confort' }, 'normal', 'portrait', [7, 7.2, 7, 15.2]],
    [{ v: 'bottom' }, 'normal', 'landscape', [5, 9.8, 5, 4.8]],
    [{ v: 'bottom', pad: 'compact' }, 'confort', 'landscape', [3.5, 6, 3.5, 3]],
  ])('cell margins of %j, density %s, %s', (style, densite, orientation, attendu) => {
    expect(margesCellulePdf(style, densite, orientation)).toEqual(attendu);
  });

  it('lines: outer 0.9 pt slate, under the header 0.9 pt, inner 0.65 pt light', () => {
    const t = tableau(definitionPdf(listeReparations(3, 'portrait')));
    const disposition = t.noeud.layout;
    if (!disposition) throw new Error('pas de disposition');
    const n = { table: { body: t.body, widths: t.widths } } as NoeudTableau;
    expect([0, 1, 2, 5].map((i) => [disposition.hLineWidth(i, n), disposition.hLineColor(i, n)])).toEqual([
      [0.9, '#64748B'],
      [0.9, '#94A3B8'],
      [0.65, '#94A3B8'],
      [0.9, '#64748B'],
    ]);
    expect([0, 3, 6].map((i) => [disposition.vLineWidth(i, n), disposition.vLineColor(i, n)])).toEqual([
      [0.9, '#64748B'],
      [0.65, '#94A3B8'],
      [0.9, '#64748B'],
    ]);
  });
});

describe('images and signature', () => {
  it.each<[string, Partial<ModeleDocument['structure']>, unknown[][], string]>([
    ['nothing enabled', { logoDataUrl: LOGO, signatureDataUrl: SIGNATURE, cachetDataUrl: CACHET }, [], 'Signature et cachet'],
    ['logo enabled', { afficherLogo: true, logoDataUrl: LOGO }, [[LOGO, [96, 54]]], 'Signature et cachet'],
    ['logo enabled but missing', { afficherLogo: true }, [], 'Signature et cachet'],
    ['signature only', { apposerSignature: true, signatureDataUrl: SIGNATURE }, [[SIGNATURE, [105, 64]]], 'Signature importée'],
    [
      'signature and stamp',
      { apposerSignature: true, signatureDataUrl: SIGNATURE, apposerCachet: true, cachetDataUrl: CACHET },
      [[SIGNATURE, [105, 64]], [CACHET, [72, 72]]],
      'Signature importée',
    ],
    ['stamp that is not PNG or JPEG', { apposerCachet: true, cachetDataUrl: 'data:image/svg+xml;base64,PHN2Zy8+' }, [], 'Signature et cachet'],
  ])('%s', (_, structure, attendues, mention) => {
    const modele = listeReparations(2, 'portrait');
    modele.structure = { ...modele.structure, ...structure };
    const def = definitionPdf(modele);
    expect(images(def)).toEqual(attendues);
    expect(textes(def)).toContain(mention);
  });

  it.each<[string, string, string]>([
    ['Pointe-Noire', 'Fait à Pointe-Noire, le 29/11/2026', 'Le Responsable'],
    ['', 'Fait à ________, le 29/11/2026', 'Le Responsable'],
  ])('town %j: place and date line, function, room for the hand-written signature', (ville, ligne, fonction) => {
    const modele = listeReparations(2, 'portrait', { villeSignature: ville, signataireTitre: 'M.', signataireNom: 'Ngoma' });
    const bloc = signature(definitionPdf(modele));
    expect(bloc).toMatchObject({ unbreakable: true, margin: [0, 22, 0, 0] });
    const colonne = bloc?.columns?.[1];
    expect(colonne).toMatchObject({ width: 240, alignment: 'center' });
    expect(colonne?.stack).toEqual([
      { text: ligne, fontSize: 8.5, color: '#475569' },
      { text: fonction, bold: true, fontSize: 10 },
      { text: 'Signature et cachet', fontSize: 8, color: '#5A6070', margin: [0, 18, 0, 32] },
      { text: 'M. Ngoma', bold: true, fontSize: 10, color: COULEURS_PDF.bleu },
    ]);
  });

  it('no signature block when the document is not signable', () => {
    const modele = { ...listeReparations(2, 'portrait'), signable: false };
    expect(signature(definitionPdf(modele))).toBeUndefined();
  });

  it.each<[string | undefined, boolean]>([
    [LOGO, true],
    ['data:image/jpeg;base64,/9j/', true],
    ['data:image/webp;base64,UklG', false],
    ['https://exemple.org/logo.png', false],
    [undefined, false],
  ])('usable image %j: %s', (url, attendu) => {
    expect(imageUtilisable(url)).toBe(attendu);
  });
});

describe('fonts', () => {
  it.each<[string[], Record<string, string>]>([
    [
      ['Roboto-Regular.ttf', 'Roboto-Medium.ttf', 'Roboto-Italic.ttf', 'Roboto-MediumItalic.ttf'],
      { normal: 'Roboto-Regular.ttf', bold: 'Roboto-Medium.ttf', italics: 'Roboto-Italic.ttf', bolditalics: 'Roboto-MediumItalic.ttf' },
    ],
    [
      ['Roboto-Regular.ttf', 'Roboto-Medium.ttf'],
      { normal: 'Roboto-Regular.ttf', bold: 'Roboto-Medium.ttf', italics: 'Roboto-Regular.ttf', bolditalics: 'Roboto-Regular.ttf' },
    ],
  ])('store %j: a missing variant falls back to Regular', (fichiers, attendu) => {
    expect(policesRoboto(fichiers)).toEqual(attendu);
  });
});
