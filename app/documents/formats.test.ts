import { describe, expect, it } from 'vitest';
import { moduleParId } from '../records';
import { FORMATS_A4, LIBELLES_COURTS_ORIENTATION, LIBELLES_ORIENTATION, PADDINGS_DENSITE, orientationRecommandee } from './formats';
import { avecExtensionPdf, nomFichierApercu, nomFichierDocument, nomFichierFicheVierge, titreDocumentFiche, titreDocumentListe, titreDocumentSelection } from './nommage';
import { margesVerticalesPdf, paddingCss, rembourragePdf, taillePoliceTableauPt } from './mesures';
import { MESSAGE_IMPRESSION_ENVOYEE, MESSAGE_IMPRESSION_REPLI, messageAction, messageErreurAction } from './messages';

const REPARATIONS = moduleParId('module1');

describe('formats and labels', () => {
  it.each([
    { type: 'fiche' as const, attendu: 'portrait' },
    { type: 'liste' as const, attendu: 'landscape' },
    { type: 'vierge' as const, attendu: 'landscape' },
    { type: 'contrat' as const, attendu: 'portrait' },
  ])('$type is recommended in $attendu', ({ type, attendu }) => expect(orientationRecommandee(type)).toBe(attendu));

  it('the two A4 profiles', () => {
    expect(FORMATS_A4.portrait).toEqual({ largeurPt: 595.28, hauteurPt: 841.89, largeurUtilePt: 539, margePt: 28, margeCssMm: 12, maxColonnes: 6, maxChampsVierge: 5, taillePolicePt: 9 });
    expect(FORMATS_A4.landscape).toEqual({ largeurPt: 841.89, hauteurPt: 595.28, largeurUtilePt: 786, margePt: 28, margeCssMm: 10, maxColonnes: 9, maxChampsVierge: 8, taillePolicePt: 8.5 });
    expect(LIBELLES_ORIENTATION).toEqual({ portrait: 'Portrait (A4 vertical)', landscape: 'Paysage (A4 horizontal)' });
    expect(LIBELLES_COURTS_ORIENTATION).toEqual({ portrait: 'A4 Portrait', landscape: 'A4 Paysage' });
    expect(PADDINGS_DENSITE.normal).toEqual({ css: '10px 12px', pdfHorizontalPt: 5, pdfVerticalPt: 4.8 });
  });
});

describe('titles and file names', () => {
  it('titles of the module screen', () => {
    expect(titreDocumentFiche(REPARATIONS)).toBe('Fiche réparation');
    expect(titreDocumentListe(REPARATIONS)).toBe(`État — ${REPARATIONS.nom}`);
    expect(titreDocumentSelection(REPARATIONS)).toBe(`${REPARATIONS.nom} — Sélection`);
  });

  it('file names', () => {
    expect(nomFichierDocument('module1', 'landscape', 1767600000123)).toBe('module1-landscape-1767600000123.pdf');
    expect(nomFichierFicheVierge('module3', 'portrait')).toBe('fiche-vierge-module3-portrait.pdf');
    expect(nomFichierApercu('module2', 'portrait')).toBe('module2-portrait.pdf');
  });

  it.each([
    { nom: 'etat', attendu: 'etat.pdf' },
    { nom: 'etat.pdf', attendu: 'etat.pdf' },
    { nom: 'etat.pdf.txt', attendu: 'etat.pdf.txt.pdf' },
  ])('"$nom" is saved as "$attendu"', ({ nom, attendu }) => expect(avecExtensionPdf(nom)).toBe(attendu));
});

describe('messages after a document action', () => {
  it.each([
    { action: 'export' as const, resultat: { ok: true, message: 'Fichier enregistré dans : /home/a/Documents/x.pdf' }, orientation: 'portrait' as const, attendu: 'Fichier enregistré dans : /home/a/Documents/x.pdf (Portrait (A4 vertical))' },
    { action: 'export' as const, resultat: { ok: false, message: "Impossible d'écrire." }, orientation: 'landscape' as const, attendu: "Impossible d'écrire. (Paysage (A4 horizontal))" },
    { action: 'export' as const, resultat: { ok: true }, orientation: 'landscape' as const, attendu: 'Export PDF terminé (Paysage (A4 horizontal)).' },
    { action: 'export' as const, resultat: { ok: false }, orientation: 'landscape' as const, attendu: "Échec de l'export PDF." },
    { action: 'impression' as const, resultat: { ok: true, message: MESSAGE_IMPRESSION_ENVOYEE }, orientation: 'portrait' as const, attendu: "Aperçu d'impression A4 envoyé vers l'imprimante. (Portrait (A4 vertical))" },
    { action: 'impression' as const, resultat: { ok: true, message: MESSAGE_IMPRESSION_REPLI }, orientation: 'portrait' as const, attendu: "Fenêtre d'impression ouverte. (Portrait (A4 vertical))" },
    { action: 'impression' as const, resultat: { ok: true }, orientation: 'portrait' as const, attendu: 'Impression prête (Portrait (A4 vertical)).' },
    { action: 'impression' as const, resultat: null, orientation: 'portrait' as const, attendu: 'Impression impossible.' },
    { action: 'vierge' as const, resultat: { ok: true }, orientation: 'landscape' as const, attendu: 'Fiche vierge PDF générée (Paysage (A4 horizontal)).' },
    { action: 'vierge' as const, resultat: { ok: false }, orientation: 'landscape' as const, attendu: 'Échec fiche vierge.' },
  ])('$action $resultat in $orientation', ({ action, resultat, orientation, attendu }) => {
    expect(messageAction(action, resultat, orientation)).toBe(attendu);
  });

  it.each([
    { action: 'export' as const, erreur: new Error('police absente'), attendu: 'Erreur export PDF : police absente' },
    { action: 'impression' as const, erreur: 'cadre refusé', attendu: 'Erreur impression : cadre refusé' },
  ])('$action exception $erreur', ({ action, erreur, attendu }) => expect(messageErreurAction(action, erreur)).toBe(attendu));
});

describe('cell measures for the renderers', () => {
  it.each([
    { pad: 'compact' as const, orientation: 'landscape' as const, attendu: { gauche: 3.5, droite: 3.5, haut: 3, bas: 3 } },
    { pad: 'compact' as const, orientation: 'portrait' as const, attendu: { gauche: 3.5, droite: 3.5, haut: 3, bas: 3 } },
    { pad: 'normal' as const, orientation: 'landscape' as const, attendu: { gauche: 5, droite: 5, haut: 4.8, bas: 4.8 } },
    { pad: 'normal' as const, orientation: 'portrait' as const, attendu: { gauche: 4.5, droite: 4.5, haut: 4.8, bas: 4.8 } },
    { pad: 'confort' as const, orientation: 'portrait' as const, attendu: { gauche: 7, droite: 7, haut: 7.2, bas: 7.2 } },
  ])('PDF padding $pad in $orientation', ({ pad, orientation, attendu }) => expect(rembourragePdf(pad, orientation)).toEqual(attendu));

  it.each([
    { v: 'top' as const, pad: 'normal' as const, attendu: { dessus: 0, dessous: 5 } },
    { v: 'bottom' as const, pad: 'compact' as const, attendu: { dessus: 3, dessous: 0 } },
    { v: 'bottom' as const, pad: 'confort' as const, attendu: { dessus: 8, dessous: 0 } },
    { v: 'middle' as const, pad: 'confort' as const, attendu: { dessus: 4, dessous: 4 } },
    { v: 'middle' as const, pad: 'normal' as const, attendu: { dessus: 0, dessous: 0 } },
  ])('PDF vertical room for $v with $pad', ({ v, pad, attendu }) => expect(margesVerticalesPdf(v, pad)).toEqual(attendu));

  it.each([
    { orientation: 'landscape' as const, colonnes: 9, attendu: 8 },
    { orientation: 'landscape' as const, colonnes: 7, attendu: 8.5 },
    { orientation: 'portrait' as const, colonnes: 6, attendu: 8.2 },
    { orientation: 'portrait' as const, colonnes: 2, attendu: 9 },
  ])('PDF table text in $orientation with $colonnes columns', ({ orientation, colonnes, attendu }) =>
    expect(taillePoliceTableauPt(orientation, colonnes)).toBe(attendu));

  it.each([
    { style: { pad: 'compact' as const }, densite: 'confort' as const, attendu: '6px 9px' },
    { style: { h: 'left' as const }, densite: 'confort' as const, attendu: '14px 16px' },
    { style: undefined, densite: 'normal' as const, attendu: '10px 12px' },
  ])('CSS padding of $style in density $densite', ({ style, densite, attendu }) => expect(paddingCss(style, densite)).toBe(attendu));
});
