// The training title (module certificate or diploma) as a pdfmake definition:
// one A4 portrait page, the publisher's identity rather than the organisation's.
import { EDITEUR, IMAGES_EDITEUR, NOM_PRODUIT, VERSION_PRODUIT } from '../../records';
import type { TitreOfficiel } from '../titre';
import { COULEURS_PDF, POLICE_PDF } from './definition';
import type { DefinitionPdf, DispositionTableau, NoeudPdf } from './types-pdfmake';

/** Width between the 36 pt side margins, rounded as the drawing rules use it. */
const LARGEUR = 523;
const SEUIL = 14;

const produit = `${NOM_PRODUIT} (v${VERSION_PRODUIT})`;

export const TEXTES_TITRE_PDF = {
  entete: (t: TitreOfficiel) =>
    t.typeTitre === 'diplome' ? 'DIPLÔME OFFICIEL TALVEN DE FIN DE FORMATION' : 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE',
  phrase: (t: TitreOfficiel) =>
    t.typeTitre === 'diplome'
      ? `${EDITEUR.marque} certifie que ${t.apprenant} a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à l'utilisation de l'application métier ${produit}.`
      : `${EDITEUR.marque} certifie que ${t.apprenant} a réussi avec succès le module « ${t.moduleNom ?? ''} » de la formation officielle à l'utilisation de ${NOM_PRODUIT}, avec la note vérifiée de ${t.note ?? 0}/20 (seuil requis : ${SEUIL}/20).`,
  lignes: (t: TitreOfficiel): [string, string][] => [
    ['Application métier', produit],
    t.typeTitre === 'diplome'
      ? ['Parcours validé', 'Intégralité des 5 modules métier']
      : ['Module validé', `${t.moduleNom ?? ''} — Note ${t.note ?? 0}/20`],
    ['Date de réussite / Date de délivrance', `${t.dateReussite} / ${t.dateDelivrance}`],
  ],
  pied: (t: TitreOfficiel): [string, string] => [
    `${EDITEUR.marque} — ${EDITEUR.devise} · ${EDITEUR.numeroAssistanceWhatsApp}`,
    `Réf. ${t.reference} · Page 1 / 1`,
  ],
};

const GRIS_MENTIONS = '#334155';
const GRIS_DEVISE = '#475569';

function bande(): NoeudPdf {
  return {
    canvas: [
      { type: 'rect', x: 0, y: 0, w: 390, h: 8, color: COULEURS_PDF.bleu },
      { type: 'rect', x: 390, y: 0, w: 133, h: 8, color: COULEURS_PDF.or },
    ],
    margin: [0, 0, 0, 16],
  };
}

function entete(t: TitreOfficiel): NoeudPdf {
  return {
    columns: [
      {
        width: '*',
        stack: [
          { text: EDITEUR.marque, bold: true, fontSize: 16, color: COULEURS_PDF.bleu },
          { text: EDITEUR.devise, italics: true, fontSize: 8.5, color: GRIS_DEVISE },
          { text: `WhatsApp officiel : ${EDITEUR.numeroAssistanceWhatsApp}`, fontSize: 8.5, color: GRIS_MENTIONS, margin: [0, 3, 0, 0] },
        ],
      },
      { width: 130, stack: [{ svg: IMAGES_EDITEUR.logo, fit: [120, 60], alignment: 'center' }] },
      {
        width: '*',
        alignment: 'right',
        stack: [
          { text: `Réf. : ${t.reference}`, bold: true, fontSize: 9 },
          { text: `Réussite : ${t.dateReussite}`, fontSize: 8.5, color: GRIS_MENTIONS },
          { text: `Délivré le : ${t.dateDelivrance}`, fontSize: 8.5, color: GRIS_MENTIONS },
        ],
      },
    ],
    columnGap: 8,
    margin: [0, 0, 0, 14],
  };
}

function doubleFilet(): NoeudPdf {
  return {
    canvas: [
      { type: 'line', x1: 0, y1: 0.9, x2: LARGEUR, y2: 0.9, lineWidth: 1.8, lineColor: COULEURS_PDF.bleu },
      { type: 'line', x1: 0, y1: 3.9, x2: LARGEUR, y2: 3.9, lineWidth: 0.9, lineColor: COULEURS_PDF.or },
    ],
    margin: [0, 0, 0, 26],
  };
}

const DISPOSITION_TABLEAU: DispositionTableau = {
  hLineWidth: () => 0.75,
  vLineWidth: () => 0.75,
  hLineColor: () => COULEURS_PDF.traitFin,
  vLineColor: () => COULEURS_PDF.traitFin,
  paddingLeft: () => 8,
  paddingRight: () => 8,
  paddingTop: () => 6,
  paddingBottom: () => 6,
};

function tableau(t: TitreOfficiel): NoeudPdf {
  return {
    table: {
      widths: ['*', '*'],
      body: TEXTES_TITRE_PDF.lignes(t).map(([libelle, valeur]) => [
        { text: libelle, bold: true, fillColor: COULEURS_PDF.zebre },
        { text: valeur },
      ]),
    },
    layout: DISPOSITION_TABLEAU,
    margin: [24, 0, 24, 28],
  };
}

function signature(t: TitreOfficiel): NoeudPdf {
  return {
    unbreakable: true,
    columns: [
      { width: '*', text: '' },
      {
        width: 270,
        alignment: 'center',
        stack: [
          { text: `Fait à ${EDITEUR.lieuSignature}, le ${t.dateDelivrance}`, fontSize: 9, color: GRIS_DEVISE },
          { text: `POUR ${EDITEUR.marque}`, bold: true, fontSize: 8.5, color: COULEURS_PDF.bleu },
          { text: EDITEUR.signataireTitre, bold: true, fontSize: 12 },
          {
            // Star spacers on both sides keep the two pictures centred whatever their fitted widths.
            columns: [
              { width: '*', text: '' },
              { width: 'auto', svg: IMAGES_EDITEUR.signature, fit: [118, 76] },
              { width: 'auto', svg: IMAGES_EDITEUR.cachet, fit: [94, 94] },
              { width: '*', text: '' },
            ],
            columnGap: 10,
          },
          { canvas: [{ type: 'line', x1: 20, y1: 0.6, x2: 250, y2: 0.6, lineWidth: 1.2, lineColor: COULEURS_PDF.or }], alignment: 'left' },
          { text: EDITEUR.signataireNom, bold: true, fontSize: 11.5, color: COULEURS_PDF.bleu },
        ],
      },
    ],
  };
}

export function definitionTitrePdf(t: TitreOfficiel): DefinitionPdf {
  const [piedGauche, piedDroite] = TEXTES_TITRE_PDF.pied(t);
  return {
    pageSize: 'A4',
    pageOrientation: 'portrait',
    pageMargins: [36, 32, 36, 40],
    defaultStyle: { font: POLICE_PDF, fontSize: 10, color: COULEURS_PDF.texte },
    info: { title: t.typeTitre === 'diplome' ? 'Diplôme officiel TALVEN' : 'Certificat de réussite TALVEN' },
    content: [
      bande(),
      entete(t),
      doubleFilet(),
      { text: TEXTES_TITRE_PDF.entete(t), bold: true, fontSize: 17, color: COULEURS_PDF.bleu, alignment: 'center', margin: [0, 0, 0, 14] },
      { text: 'Décerné à', fontSize: 11, color: COULEURS_PDF.discret, alignment: 'center', margin: [0, 0, 0, 6] },
      { text: t.apprenant, bold: true, fontSize: 20, alignment: 'center', margin: [0, 0, 0, 18] },
      { text: TEXTES_TITRE_PDF.phrase(t), fontSize: 11.5, lineHeight: 1.5, alignment: 'center', margin: [24, 0, 24, 24] },
      tableau(t),
      signature(t),
    ],
    footer: () => ({
      columns: [
        { width: '*', text: piedGauche },
        { width: 'auto', text: piedDroite, alignment: 'right' },
      ],
      fontSize: 7.5,
      color: COULEURS_PDF.discret,
      margin: [36, 8, 36, 14],
    }),
  };
}
