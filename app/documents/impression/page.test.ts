// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { ficheReparation, listeReparations, pngDataUrl } from '../pdf/test-outils';
import type { ModeleDocument, Orientation, StructureDocument } from '../types';
import { echapperHtml, pageImpression, sourceImageSure } from './page';

const LOGO = pngDataUrl(4, 2, [29, 63, 145]);
const SIGNATURE = pngDataUrl(6, 3, [17, 19, 24]);
const CACHET = pngDataUrl(3, 3, [232, 168, 8]);
const HOSTILE = '<script>alert(1)</script>';

function lire(html: string): Document {
  return new DOMParser().parseFromString(html, 'text/html');
}

function avecStructure(modele: ModeleDocument, structure: Partial<StructureDocument>): ModeleDocument {
  return { ...modele, structure: { ...modele.structure, ...structure } };
}

const m0 = listeReparations(3, 'portrait');
const texte = (el: Element | null | undefined) => el?.textContent ?? '';
const feuille = (d: Document) => texte(d.querySelector('style'));

describe('escaping', () => {
  it.each<[string, string]>([
    ['<script>alert(1)</script>', '&lt;script&gt;alert(1)&lt;/script&gt;'],
    ['Dupont & Fils', 'Dupont &amp; Fils'],
    ['"citation"', '&quot;citation&quot;'],
    ["l'atelier", 'l&#39;atelier'],
    ['&amp;', '&amp;amp;'],
    ['', ''],
  ])('%s', (entree, sortie) => {
    expect(echapperHtml(entree)).toBe(sortie);
  });

  type Cas = [string, (m: ModeleDocument) => ModeleDocument, (d: Document) => string, string];
  const base = () => listeReparations(3, 'portrait');
  it.each<Cas>([
    ['title', (m) => ({ ...m, titre: `Réparations & "suivi" ${HOSTILE}` }), (d) => texte(d.querySelector('h1')), `RÉPARATIONS & "SUIVI" <SCRIPT>ALERT(1)</SCRIPT>`],
    ['page title', (m) => ({ ...m, titre: `Réparations & ${HOSTILE}` }), (d) => d.title, `Réparations & ${HOSTILE}`],
    ['organisation name', (m) => avecStructure(m, { nomOrganisme: `O'Brien & Co ${HOSTILE}` }), (d) => texte(d.querySelector('.organisme')), `O'Brien & Co ${HOSTILE}`],
    ['header notes', (m) => avecStructure(m, { mentionsDroite: `<b>RC</b> "A&B"` }), (d) => texte(d.querySelector('.mentions')).split('\n')[0], `<b>RC</b> "A&B"`],
    ['reference', (m) => ({ ...m, reference: '<img src=x onerror=alert(1)>' }), (d) => texte(d.querySelector('.mentions')).split('\n').find((l) => l.startsWith('Réf.')) ?? '', 'Réf. : <img src=x onerror=alert(1)>'],
    ['column header', (m) => ({ ...m, entetes: [`Prix <"HT"> & TVA`, ...m.entetes.slice(1)] }), (d) => texte(d.querySelector('thead th')), `Prix <"HT"> & TVA`],
    ['cell', (m) => ({ ...m, lignes: [[HOSTILE, ...m.lignes[0].slice(1)], ...m.lignes.slice(1)] }), (d) => texte(d.querySelector('tbody td')), HOSTILE],
    ['totals', (m) => ({ ...m, ligneTotaux: [`TOTAL ${HOSTILE}`, ...(m.ligneTotaux ?? []).slice(1)] }), (d) => texte(d.querySelector('tr.totaux td')), `TOTAL ${HOSTILE}`],
    ['signature town', (m) => avecStructure(m, { villeSignature: `Lyon "<i>"` }), (d) => texte(d.querySelector('.signature div')), `Fait à Lyon "<i>", le ${m0.dateDocument}`],
    ['signatory function', (m) => avecStructure(m, { signataireFonction: `Gérant & ${HOSTILE}` }), (d) => texte(d.querySelector('.fonction')), `Gérant & ${HOSTILE}`],
    ['signatory name', (m) => avecStructure(m, { signataireTitre: 'M.', signataireNom: `O'Neil <b>` }), (d) => texte(d.querySelector('.signataire')), `M. O'Neil <b>`],
  ])('%s: shown as text, never as markup', (_, modifier, lireTexte, attendu) => {
    const d = lire(pageImpression(modifier(base())));
    expect(d.querySelectorAll('script, b, i, img')).toHaveLength(0);
    expect(lireTexte(d)).toBe(attendu);
  });

  it('a hostile record value stays inside its cell', () => {
    const m = base();
    const modele = { ...m, lignes: [[`</td></tr></table>${HOSTILE}`, ...m.lignes[0].slice(1)], ...m.lignes.slice(1)] };
    const d = lire(pageImpression(modele));
    expect(d.querySelectorAll('script')).toHaveLength(0);
    expect(d.querySelectorAll('table')).toHaveLength(1);
    expect(texte(d.querySelector('tbody td'))).toBe(`</td></tr></table>${HOSTILE}`);
  });
});

describe('images', () => {
  it.each<[string, string | undefined]>([
    [LOGO, LOGO],
    ['data:image/jpeg;base64,/9j/4AAQ', 'data:image/jpeg;base64,/9j/4AAQ'],
    ['data:image/webp;base64,UklGRg==', 'data:image/webp;base64,UklGRg=='],
    ['javascript:alert(1)', undefined],
    ['http://exemple.test/logo.png', undefined],
    ['https://exemple.test/logo.png', undefined],
    ['data:text/html;base64,PHNjcmlwdD4=', undefined],
    ['data:image/svg+xml;base64,PHN2Zz4=', undefined],
    ['data:image/png,<svg onload=alert(1)>', undefined],
    ['data:image/png;base64,AAAA" onerror="alert(1)', undefined],
    [' data:image/png;base64,AAAA', undefined],
    ['', undefined],
  ])('%s', (source, attendu) => {
    expect(sourceImageSure(source)).toBe(attendu);
  });

  it.each<[string, Partial<StructureDocument>, string[], string]>([
    ['all shown', { afficherLogo: true, logoDataUrl: LOGO, apposerSignature: true, signatureDataUrl: SIGNATURE, apposerCachet: true, cachetDataUrl: CACHET }, [LOGO, SIGNATURE, CACHET], 'Signature importée'],
    ['switched off', { afficherLogo: false, logoDataUrl: LOGO, apposerSignature: false, signatureDataUrl: SIGNATURE, apposerCachet: false, cachetDataUrl: CACHET }, [], 'Signature et cachet'],
    ['unsafe sources dropped', { afficherLogo: true, logoDataUrl: 'javascript:alert(1)', apposerSignature: true, signatureDataUrl: 'http://exemple.test/s.png', apposerCachet: true, cachetDataUrl: 'data:text/html;base64,PHNjcmlwdD4=' }, [], 'Signature et cachet'],
    ['stamp only', { apposerSignature: true, signatureDataUrl: '', apposerCachet: true, cachetDataUrl: CACHET }, [CACHET], 'Signature importée'],
  ])('%s', (_, structure, attendues, legende) => {
    const d = lire(pageImpression(avecStructure(listeReparations(2, 'portrait'), structure)));
    expect([...d.querySelectorAll('img')].map((i) => i.getAttribute('src'))).toEqual(attendues);
    expect(texte(d.querySelector('.importee, .a-signer'))).toBe(legende);
  });
});

describe('page', () => {
  it.each<[Orientation, string, string, string]>([
    ['portrait', '@page{size:A4 portrait;margin:12mm}', 'font-size:12px', 'A4 Portrait · Page 1 / 1'],
    ['landscape', '@page{size:A4 landscape;margin:10mm}', 'font-size:11px', 'A4 Paysage · Page 1 / 1'],
  ])('%s: page rule, table text size, footer', (orientation, regle, police, pied) => {
    const html = pageImpression(listeReparations(3, orientation));
    const d = lire(html);
    expect(html.startsWith('<!DOCTYPE html>')).toBe(true);
    expect(d.documentElement.lang).toBe('fr');
    expect(d.querySelector('meta[charset]')?.getAttribute('charset')).toBe('utf-8');
    const css = feuille(d);
    expect(css).toContain(regle);
    expect(css).toMatch(new RegExp(`table\\{[^}]*${police}`));
    expect(css).toContain('print-color-adjust:exact');
    expect(texte(d.querySelector('footer.pied'))).toBe(pied);
  });

  it('a model without an orientation prints in portrait', () => {
    const modele = { ...listeReparations(2, 'portrait'), orientation: undefined } as unknown as ModeleDocument;
    expect(feuille(lire(pageImpression(modele)))).toContain('@page{size:A4 portrait;margin:12mm}');
  });

  it('self-contained: no script, no external source, no stylesheet link', () => {
    const d = lire(pageImpression(avecStructure(listeReparations(3, 'landscape'), { afficherLogo: true, logoDataUrl: LOGO })));
    expect(d.querySelectorAll('script, link, iframe, object, embed')).toHaveLength(0);
    for (const el of d.querySelectorAll('[src]')) expect(el.getAttribute('src')).toMatch(/^data:image\//);
    expect(d.querySelector('meta[http-equiv="Content-Security-Policy"]')?.getAttribute('content')).toContain("default-src 'none'");
  });

  it('header: organisation, notes with reference and date, upper-case title', () => {
    const modele = avecStructure({ ...listeReparations(1, 'portrait'), titre: 'État — Réparations' }, { nomOrganisme: 'Atelier Nord', mentionsDroite: 'RCCM 123\nTél. 0600' });
    const d = lire(pageImpression(modele));
    expect(d.title).toBe('État — Réparations');
    expect(texte(d.querySelector('h1'))).toBe('ÉTAT — RÉPARATIONS');
    expect(texte(d.querySelector('.organisme'))).toBe('Atelier Nord');
    expect(texte(d.querySelector('.mentions'))).toBe(`RCCM 123\nTél. 0600\nRéf. : ${modele.reference}\nDate : ${modele.dateDocument}`);
    expect(feuille(d)).toContain('white-space:pre-line');
  });
});

describe('table', () => {
  it('header row in thead, repeated on each page, rows not split', () => {
    const modele = listeReparations(3, 'landscape');
    const d = lire(pageImpression(modele));
    expect([...d.querySelectorAll('thead th')].map((th) => th.textContent)).toEqual(modele.entetes);
    expect(d.querySelectorAll('tbody tr:not(.totaux)')).toHaveLength(3);
    const css = feuille(d);
    expect(css).toContain('thead{display:table-header-group}');
    expect(css).toContain('tr{break-inside:avoid;page-break-inside:avoid}');
  });

  it.each<[number, boolean]>([
    [1, false],
    [2, true],
    [5, true],
  ])('%i record(s): totals row %s', (nombre, totaux) => {
    const modele = listeReparations(nombre, 'portrait');
    const d = lire(pageImpression(modele));
    const ligne = d.querySelector('tr.totaux');
    expect(ligne !== null).toBe(totaux);
    if (totaux) expect(texte(ligne?.querySelector('td'))).toBe(`TOTAL (${nombre})`);
  });

  it('zebra: second, fourth… rows tinted', () => {
    const d = lire(pageImpression(listeReparations(4, 'portrait')));
    expect([...d.querySelectorAll('tbody tr:not(.totaux)')].map((tr) => tr.className)).toEqual(['', 'zebre', '', 'zebre']);
  });

  it('each cell carries its own alignment and padding', () => {
    const m = listeReparations(2, 'portrait');
    const modele: ModeleDocument = {
      ...m,
      densiteTableau: 'compact',
      alignements: m.entetes.map((_, i) => (i === 0 ? 'right' : 'left')),
      alignementsEntetes: m.entetes.map((_, i) => (i === 0 ? { h: 'center', pad: 'confort' } : {})),
      alignementsCellules: m.lignes.map((l, r) => l.map((_, i) => (r === 0 && i === 1 ? { h: 'center', v: 'bottom', pad: 'normal' } : {}))),
    };
    const d = lire(pageImpression(modele));
    const style = (sel: string) => d.querySelector(sel)?.getAttribute('style');
    expect(style('thead th:nth-child(1)')).toBe('text-align:center;vertical-align:middle;padding:14px 16px');
    expect(style('thead th:nth-child(2)')).toBe('text-align:left;vertical-align:middle;padding:6px 9px');
    expect(style('tbody tr:nth-child(1) td:nth-child(1)')).toBe('text-align:right;vertical-align:middle;padding:6px 9px');
    expect(style('tbody tr:nth-child(1) td:nth-child(2)')).toBe('text-align:center;vertical-align:bottom;padding:10px 12px');
    expect(style('tr.totaux td:nth-child(1)')).toBe('text-align:right;vertical-align:middle;padding:6px 9px');
  });

  it.each<[string, ModeleDocument, string[]]>([
    ['record document widths', ficheReparation('landscape'), ['width:19%', 'width:31%', 'width:19%', 'width:31%']],
    ['equal shares', listeReparations(2, 'portrait'), []],
  ])('%s', (_, modele, largeurs) => {
    const d = lire(pageImpression(modele));
    expect([...d.querySelectorAll('col')].map((c) => c.getAttribute('style'))).toEqual(largeurs);
  });

  it('no columns, no table', () => {
    const d = lire(pageImpression({ ...listeReparations(2, 'portrait'), entetes: [], lignes: [], ligneTotaux: undefined }));
    expect(d.querySelector('table')).toBeNull();
  });
});

describe('signature', () => {
  it.each<[string, Partial<StructureDocument>, boolean, string[]]>([
    ['empty town', { villeSignature: '', signataireFonction: '', signataireTitre: '', signataireNom: '' }, true, ['Fait à ________, le {date}', 'Le Responsable', 'Signature et cachet']],
    ['full', { villeSignature: 'Lomé', signataireFonction: 'Le Gérant', signataireTitre: 'M.', signataireNom: 'Koffi' }, true, ['Fait à Lomé, le {date}', 'Le Gérant', 'Signature et cachet', 'M. Koffi']],
    ['not signable', {}, false, []],
  ])('%s', (_, structure, signable, lignes) => {
    const modele = { ...avecStructure(listeReparations(2, 'portrait'), structure), signable };
    const d = lire(pageImpression(modele));
    const bloc = d.querySelector('.signature');
    expect([...(bloc?.children ?? [])].map((e) => e.textContent)).toEqual(lignes.map((l) => l.replace('{date}', modele.dateDocument)));
  });
});
