// The document model as one self-contained HTML page for the platform's print dialog.
// Pure text building: record values and profile texts are untrusted, so every
// inserted text is escaped and only image data URLs reach an `src`.
import { FORMATS_A4, LIBELLES_COURTS_ORIENTATION } from '../formats';
import { paddingCss } from '../mesures';
import type { AlignementH, ModeleDocument, Orientation, StyleCellule } from '../types';

export const COULEURS_IMPRESSION = {
  texte: '#111318',
  bleu: '#1D3F91',
  or: '#E8A808',
  mentions: '#334155',
  discret: '#5A6070',
  note: '#64748B',
  zebre: '#F8FAFC',
  totaux: '#E4E7EC',
  cadre: '#64748B',
  traitEntete: '#93A8D8',
  traitCorps: '#94A3B8',
  filetPied: '#CBD5E1',
} as const;

const ECHAPPEMENTS: Readonly<Record<string, string>> = {
  '&': '&amp;',
  '<': '&lt;',
  '>': '&gt;',
  '"': '&quot;',
  "'": '&#39;',
};

export function echapperHtml(texte: unknown): string {
  return String(texte ?? '').replace(/[&<>"']/g, (c) => ECHAPPEMENTS[c]);
}

// Raster formats only: an SVG may carry script, any other scheme may reach out.
const IMAGE_SURE = /^data:image\/(png|jpe?g|gif|webp|bmp);base64,[A-Za-z0-9+/]+={0,2}$/i;

/** The data URL itself when it is a base64 raster image, else nothing. */
export function sourceImageSure(source: string | undefined | null): string | undefined {
  return typeof source === 'string' && IMAGE_SURE.test(source) ? source : undefined;
}

/** The footer keeps the same page text on every printed page: HTML has no page counter here. */
export function textePiedImpression(orientation: Orientation): string {
  return `${LIBELLES_COURTS_ORIENTATION[orientation]} · Page 1 / 1`;
}

function styleCellule(style: StyleCellule | undefined, h: AlignementH, modele: ModeleDocument): string {
  return `text-align:${h};vertical-align:${style?.v ?? 'middle'};padding:${paddingCss(style, modele.densiteTableau ?? 'normal')}`;
}

function feuilleDeStyle(orientation: Orientation): string {
  const c = COULEURS_IMPRESSION;
  return [
    `@page{size:A4 ${orientation};margin:${FORMATS_A4[orientation].margeCssMm}mm}`,
    '*{box-sizing:border-box}',
    'html{-webkit-print-color-adjust:exact;print-color-adjust:exact}',
    `body{margin:0;font-family:Inter,Arial,sans-serif;color:${c.texte};background:#fff}`,
    `.bande{height:5px;margin-bottom:10px;background:linear-gradient(to right,${c.bleu} 0,${c.bleu} 74%,${c.or} 74%,${c.or} 100%)}`,
    `.entete{display:grid;grid-template-columns:1fr auto 1fr;gap:14px;align-items:start;border-bottom:2px solid ${c.bleu};padding-bottom:12px;margin-bottom:16px}`,
    `.organisme{font-weight:800;color:${c.bleu};font-size:15px}`,
    '.logo{text-align:center}',
    '.logo img{max-height:54px;max-width:110px}',
    `.mentions{text-align:right;font-size:11.5px;color:${c.mentions};white-space:pre-line}`,
    'h1{text-align:center;text-transform:uppercase;font-size:16px;margin:0 0 12px}',
    `table{width:100%;border-collapse:collapse;border:1pt solid ${c.cadre};font-size:${orientation === 'landscape' ? 11 : 12}px}`,
    // The header row comes back on each printed page; a row stays on one page.
    'thead{display:table-header-group}',
    'tr{break-inside:avoid;page-break-inside:avoid}',
    `th{color:#fff;background:${c.bleu};border:0.75pt solid ${c.traitEntete};font-weight:700}`,
    `td{border:0.75pt solid ${c.traitCorps}}`,
    `tr.zebre td{background:${c.zebre}}`,
    `tr.totaux td{background:${c.totaux};font-weight:700}`,
    '.signature{width:270px;margin:22px 0 0 auto;text-align:center;font-size:12px;break-inside:avoid;page-break-inside:avoid}',
    '.fonction{font-weight:700}',
    '.images{display:flex;justify-content:center;align-items:center;gap:12px;margin-top:6px}',
    '.images .sig{max-height:66px;max-width:130px}',
    '.images .cachet{max-height:76px;max-width:76px}',
    `.importee{font-size:10px;font-style:italic;color:${c.note}}`,
    `.a-signer{font-size:11px;color:${c.note};margin:26px 0 34px}`,
    `.signataire{font-weight:800;color:${c.bleu}}`,
    `.pied{margin-top:18px;padding-top:6px;border-top:1px solid ${c.filetPied};font-size:10.5px;color:${c.discret};text-align:right}`,
  ].join('\n');
}

function entete(modele: ModeleDocument): string {
  const s = modele.structure;
  const logo = s.afficherLogo ? sourceImageSure(s.logoDataUrl) : undefined;
  const droite = [s.mentionsDroite, modele.reference ? `Réf. : ${modele.reference}` : '', `Date : ${modele.dateDocument}`]
    .filter((l) => l && l.trim() !== '')
    .join('\n');
  return [
    '<header class="entete">',
    `<div class="organisme">${echapperHtml(s.nomOrganisme)}</div>`,
    `<div class="logo">${logo ? `<img src="${echapperHtml(logo)}" alt="">` : ''}</div>`,
    `<div class="mentions">${echapperHtml(droite)}</div>`,
    '</header>',
  ].join('');
}

function tableau(modele: ModeleDocument): string {
  const n = modele.entetes.length;
  const colonne = (i: number): AlignementH => modele.alignements[i] ?? 'left';
  const cellule = (balise: 'th' | 'td', texte: string | undefined, style: StyleCellule | undefined, i: number) =>
    `<${balise} style="${echapperHtml(styleCellule(style, style?.h ?? colonne(i), modele))}">${echapperHtml(texte)}</${balise}>`;
  const largeurs = modele.largeursColonnes;
  const colonnes =
    largeurs && largeurs.length === n
      ? `<colgroup>${largeurs.map((p) => `<col style="width:${Number(p) || 0}%">`).join('')}</colgroup>`
      : '';
  const tete = `<thead><tr>${modele.entetes.map((t, i) => cellule('th', t, modele.alignementsEntetes[i], i)).join('')}</tr></thead>`;
  const lignes = modele.lignes.map((ligne, r) => {
    const cellules = Array.from({ length: n }, (_, i) => cellule('td', ligne[i], modele.alignementsCellules[r]?.[i], i));
    return `<tr${r % 2 === 1 ? ' class="zebre"' : ''}>${cellules.join('')}</tr>`;
  });
  const totaux = modele.ligneTotaux;
  if (totaux) {
    // Totals follow the column alignment, whatever the cell preferences.
    const cellules = Array.from({ length: n }, (_, i) => cellule('td', totaux[i], { h: colonne(i) }, i));
    lignes.push(`<tr class="totaux">${cellules.join('')}</tr>`);
  }
  return `<table>${colonnes}${tete}<tbody>${lignes.join('')}</tbody></table>`;
}

function blocSignature(modele: ModeleDocument): string {
  const s = modele.structure;
  const ville = s.villeSignature?.trim() || '________';
  const signature = s.apposerSignature ? sourceImageSure(s.signatureDataUrl) : undefined;
  const cachet = s.apposerCachet ? sourceImageSure(s.cachetDataUrl) : undefined;
  const parties = [
    `<div>${echapperHtml(`Fait à ${ville}, le ${modele.dateDocument}`)}</div>`,
    `<div class="fonction">${echapperHtml(s.signataireFonction?.trim() || 'Le Responsable')}</div>`,
  ];
  if (signature || cachet) {
    const images = [
      signature ? `<img class="sig" src="${echapperHtml(signature)}" alt="">` : '',
      cachet ? `<img class="cachet" src="${echapperHtml(cachet)}" alt="">` : '',
    ].join('');
    parties.push(`<div class="images">${images}</div>`, '<div class="importee">Signature importée</div>');
  } else {
    parties.push('<div class="a-signer">Signature et cachet</div>');
  }
  const signataire = [s.signataireTitre, s.signataireNom].map((t) => t?.trim() ?? '').filter(Boolean).join(' ');
  if (signataire) parties.push(`<div class="signataire">${echapperHtml(signataire)}</div>`);
  return `<section class="signature">${parties.join('')}</section>`;
}

export function pageImpression(modele: ModeleDocument): string {
  const orientation: Orientation = modele.orientation ?? 'portrait';
  const corps = [
    '<div class="bande"></div>',
    entete(modele),
    `<h1>${echapperHtml(modele.titre.toUpperCase())}</h1>`,
    // A table without columns has nothing to show.
    modele.entetes.length > 0 ? tableau(modele) : '',
    modele.signable ? blocSignature(modele) : '',
    `<footer class="pied">${echapperHtml(textePiedImpression(orientation))}</footer>`,
  ].join('\n');
  return [
    '<!DOCTYPE html>',
    '<html lang="fr">',
    '<head>',
    '<meta charset="utf-8">',
    // Second line of defence: nothing in the page may run or load from elsewhere.
    `<meta http-equiv="Content-Security-Policy" content="default-src 'none'; img-src data:; style-src 'unsafe-inline'">`,
    `<title>${echapperHtml(modele.titre)}</title>`,
    `<style>\n${feuilleDeStyle(orientation)}\n</style>`,
    '</head>',
    `<body>\n${corps}\n</body>`,
    '</html>',
  ].join('\n');
}
