// The counter documents as one self-contained HTML page: the preview shows it
// and the print path sends it, so what the customer gets is what was shown.
import { adresseImageQr } from '../../records';
import { echapperHtml } from '../impression/page';
import type { ModeleComptoir, ModeleEtiquette, ModeleTicket } from './modele';

/** CSS pixels per millimetre. */
export const PX_PAR_MM = 96 / 25.4;

/** Side of the QR code on the paper, large enough for a 203 dpi head to print clean modules. */
export function coteQrMm(modele: ModeleComptoir): number {
  if (modele.genre === 'etiquette') return modele.hauteurMm - 12;
  return modele.largeurMm === 80 ? 30 : 26;
}

const STYLE_COMMUN =
  'html,body{margin:0;padding:0;background:#fff;color:#000}' +
  "body{font-family:'DejaVu Sans',Arial,sans-serif;-webkit-print-color-adjust:exact;print-color-adjust:exact}" +
  // Long names, IMEIs and words of another script wrap inside the paper, never past it.
  '.c{box-sizing:border-box;overflow:hidden;overflow-wrap:anywhere;word-break:break-word}' +
  '.qr{display:block;image-rendering:pixelated}';

function lignesTicket(lignes: ModeleTicket['lignes'], classe = 'l'): string {
  return lignes
    .map(
      (l) =>
        `<div class="${classe}${l.fort ? ' f' : ''}"><span class="k">${echapperHtml(l.libelle)} :</span> <span class="v">${echapperHtml(l.valeur)}</span></div>`,
    )
    .join('');
}

function corpsTicket(m: ModeleTicket): { style: string; corps: string } {
  const qr = coteQrMm(m);
  const marge = (m.largeurMm - m.utileMm) / 2;
  const style =
    `.c{width:${m.largeurMm}mm;padding:3mm ${marge}mm 4mm;font-size:${m.largeurMm === 80 ? 9 : 8}pt;line-height:1.3}` +
    '.e{text-align:center}.e .n{font-weight:700;font-size:1.15em}' +
    '.t{text-align:center;font-weight:700;text-transform:uppercase;margin:2mm 0 1mm;border-top:1px dashed #000;padding-top:2mm}' +
    '.r{text-align:center;font-weight:800;font-size:1.9em;margin:0 0 2mm}' +
    '.f{font-weight:700}.k{color:#222}' +
    '.m{border-top:1px dashed #000;border-bottom:1px dashed #000;margin:2mm 0;padding:1mm 0}' +
    '.m .l{display:flex;justify-content:space-between;gap:2mm}.m .v{text-align:right;white-space:nowrap}' +
    '.o{white-space:pre-line;margin:1mm 0}.g{margin:2mm 0;font-weight:700;text-align:center}' +
    '.s{display:flex;gap:3mm;margin-top:4mm}.s div{flex:1;border-top:1px solid #000;padding-top:1mm;font-size:.85em;text-align:center;margin-top:9mm}' +
    `.qr{width:${qr}mm;height:${qr}mm;margin:3mm auto 1mm}.p{text-align:center;font-size:.8em;margin-top:1mm}`;
  const entete = m.entete.map((l, i) => `<div${i === 0 ? ' class="n"' : ''}>${echapperHtml(l)}</div>`).join('');
  const notes = m.notes
    ? `<div class="o"><span class="k">${echapperHtml(m.notes.libelle)} :</span>\n${echapperHtml(m.notes.valeur)}</div>`
    : '';
  return {
    style,
    corps:
      `<div class="c" data-largeur-mm="${m.largeurMm}">` +
      `<div class="e">${entete}</div>` +
      `<div class="t">${echapperHtml(m.titre)}</div>` +
      `<div class="r">${echapperHtml(m.reference)}</div>` +
      lignesTicket(m.lignes) +
      `<div class="m">${lignesTicket(m.montants)}</div>` +
      notes +
      (m.garantie ? `<div class="g">${echapperHtml(m.garantie)}</div>` : '') +
      `<div class="s">${m.signatures.map((s) => `<div>${echapperHtml(s)}</div>`).join('')}</div>` +
      (m.qr ? `<img class="qr" alt="${echapperHtml(m.qr)}" src="${adresseImageQr(m.qr, Math.round(qr * PX_PAR_MM))}">` : '') +
      `<div class="p">${echapperHtml(m.pied)}</div>` +
      '</div>',
  };
}

function corpsEtiquette(m: ModeleEtiquette): { style: string; corps: string } {
  const qr = coteQrMm(m);
  // The reference across the whole sticker, then the code beside what identifies the device.
  const style =
    `.c{width:${m.largeurMm}mm;height:${m.hauteurMm}mm;padding:1.5mm 2mm;font-size:6.5pt;line-height:1.2}` +
    '.r{font-weight:800;font-size:12pt;white-space:nowrap;overflow:hidden;margin-bottom:1mm}' +
    `.b{display:flex;gap:2mm;align-items:flex-start}.qr{width:${qr}mm;height:${qr}mm;flex:none}` +
    '.x{flex:1;min-width:0}.x div{white-space:nowrap;overflow:hidden;text-overflow:ellipsis}';
  return {
    style,
    corps:
      `<div class="c" data-largeur-mm="${m.largeurMm}">` +
      `<div class="r">${echapperHtml(m.reference)}</div><div class="b">` +
      (m.qr ? `<img class="qr" alt="${echapperHtml(m.qr)}" src="${adresseImageQr(m.qr, Math.round(qr * PX_PAR_MM))}">` : '') +
      `<div class="x">${m.lignes.map((l) => `<div>${echapperHtml(l)}</div>`).join('')}</div>` +
      '</div></div>',
  };
}

/**
 * The page for a counter document. `hauteurMm` sets the paper's length: a
 * label's is fixed, a receipt's is its content's, measured once laid out.
 */
export function pageComptoir(modele: ModeleComptoir, hauteurMm?: number): string {
  const { style, corps } =
    modele.genre === 'ticket' ? corpsTicket(modele) : corpsEtiquette(modele);
  const hauteur = modele.genre === 'etiquette' ? modele.hauteurMm : hauteurMm;
  const page = hauteur ? `@page{size:${modele.largeurMm}mm ${hauteur.toFixed(1)}mm;margin:0}` : `@page{margin:0}`;
  const titre = modele.genre === 'ticket' ? `${modele.titre} ${modele.reference}` : `Étiquette ${modele.reference}`;
  return (
    '<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8">' +
    `<title>${echapperHtml(titre)}</title><style>${page}${STYLE_COMMUN}${style}</style></head>` +
    `<body>${corps}</body></html>`
  );
}

/** The laid-out content's length in millimetres, rounded up to the next half. */
export function hauteurContenuMm(doc: Document): number {
  const contenu = doc.querySelector('.c');
  const px = contenu ? contenu.getBoundingClientRect().height : doc.documentElement.scrollHeight;
  return Math.ceil((px / PX_PAR_MM) * 2) / 2;
}
