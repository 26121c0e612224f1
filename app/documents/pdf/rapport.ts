// A report on A4 portrait pages: the documents' header, then each section's
// figures, chart and tables, the tables drawn as in the list documents.
import { FORMATS_A4 } from '../formats';
import type { ModeleRapport, SectionRapport, TableauRapport } from '../rapport';
import type { ModeleDocument } from '../types';
import { COULEURS_PDF, MARGE_BAS_PDF, POLICE_PDF, bande, doubleFilet, entete, imageUtilisable, tableau } from './definition';
import type { DefinitionPdf, NoeudPdf } from './types-pdfmake';

const FORMAT = FORMATS_A4.portrait;
const LARGEUR = FORMAT.largeurUtilePt;

function noeudTableau(t: TableauRapport, structure: ModeleRapport['structure'], date: string): NoeudPdf[] {
  if (t.entetes.length === 0) return [];
  const modele: ModeleDocument = {
    titre: t.titre,
    dateDocument: date,
    structure,
    entetes: t.entetes,
    lignes: t.lignes.length > 0 ? t.lignes : [t.entetes.map((_, i) => (i === 0 ? 'Aucune fiche' : ''))],
    ...(t.ligneTotaux ? { ligneTotaux: t.ligneTotaux } : {}),
    alignements: t.alignements,
    alignementsEntetes: [],
    alignementsCellules: [],
    densiteTableau: 'compact',
    signable: false,
    orientation: 'portrait',
  };
  return [
    { text: t.titre, bold: true, fontSize: 9.5, color: COULEURS_PDF.texte, margin: [0, 8, 0, 4] },
    tableau(modele, 'portrait'),
  ];
}

function noeudSection(s: SectionRapport, r: ModeleRapport): NoeudPdf[] {
  const noeuds: NoeudPdf[] = [
    { text: s.titre.toUpperCase(), bold: true, fontSize: 11.5, color: COULEURS_PDF.bleu, margin: [0, 14, 0, 6] },
  ];
  if (s.resume.length > 0) noeuds.push({ text: s.resume.join('\n'), fontSize: 9, lineHeight: 1.25, margin: [0, 0, 0, 6] });
  if (imageUtilisable(s.image)) noeuds.push({ image: s.image, fit: [LARGEUR, 190], alignment: 'center', margin: [0, 2, 0, 6] });
  for (const t of s.tableaux) noeuds.push(...noeudTableau(t, r.structure, r.dateDocument));
  return noeuds;
}

export function definitionRapportPdf(r: ModeleRapport): DefinitionPdf {
  return {
    pageSize: 'A4',
    pageOrientation: 'portrait',
    pageMargins: [FORMAT.margePt, FORMAT.margePt, FORMAT.margePt, MARGE_BAS_PDF],
    defaultStyle: { font: POLICE_PDF, fontSize: FORMAT.taillePolicePt, color: COULEURS_PDF.texte },
    info: { title: `${r.titre} — ${r.periode}` },
    content: [
      bande(LARGEUR),
      entete(r),
      doubleFilet(LARGEUR),
      { text: r.titre.toUpperCase(), fontSize: 13.5, bold: true, alignment: 'center', margin: [0, 0, 0, 4] },
      { text: r.periode, fontSize: 10, alignment: 'center', color: COULEURS_PDF.mentions, margin: [0, 0, 0, 6] },
      ...r.sections.flatMap((s) => noeudSection(s, r)),
    ],
    footer: (page, pages) => ({
      text: `Rapport · Page ${page} sur ${pages}`,
      alignment: 'right',
      fontSize: 7.5,
      color: COULEURS_PDF.discret,
      margin: [28, 8, 28, 16],
    }),
  };
}
