// The real file through real readers: qpdf checks the structure, poppler reads
// the fonts, the page size and the text back.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { titreDocumentListe } from '../nommage';
import { exporterFicheVierge, exporterPdf, genererPdf } from './generation';
import { MAINTENANT, REPARATIONS, contexteReparations, listeReparations, pngDataUrl } from './test-outils';

const OUTILS = ['qpdf', 'pdffonts', 'pdfinfo', 'pdftotext', 'pdftoppm'];
const absents = OUTILS.filter((o) => spawnSync('which', [o]).status !== 0);
if (absents.length > 0) {
  console.warn(`Tests PDF par outils ignorés : ${absents.join(', ')} absent(s) (paquets Debian qpdf et poppler-utils).`);
}

const lancer = (outil: string, ...args: string[]) => execFileSync(outil, args, { encoding: 'utf8' });
const NOMBRE = 40;

describe.skipIf(absents.length > 0)('PDF read back by qpdf and poppler', () => {
  let dossier = '';
  let portrait = '';
  let paysage = '';
  let vierge = '';
  const appels: { commande: string; args: Record<string, unknown> }[] = [];

  beforeAll(async () => {
    dossier = mkdtempSync(join(tmpdir(), 'atelier-pdf-'));
    // A host double that saves where the desktop host would: the export goes through the real bridge calls.
    const enCours = new Map<string, { nom: string; morceaux: Buffer[] }>();
    (globalThis as { __TALVEN_HOTE__?: unknown }).__TALVEN_HOTE__ = {
      invoke: async (commande: string, args: Record<string, unknown>) => {
        appels.push({ commande, args });
        const id = String(args.id ?? enCours.size);
        if (commande === 'commencer_fichier_local') enCours.set(id, { nom: String(args.nomFichier), morceaux: [] });
        if (commande === 'ajouter_fichier_local') enCours.get(id)!.morceaux.push(Buffer.from(String(args.contenuBase64), 'base64'));
        if (commande === 'commencer_fichier_local') return id;
        if (commande !== 'terminer_fichier_local') return undefined;
        const chemin = join(dossier, enCours.get(id)!.nom);
        writeFileSync(chemin, Buffer.concat(enCours.get(id)!.morceaux));
        return chemin;
      },
    };
    const modele = listeReparations(NOMBRE, 'portrait', {
      nomOrganisme: 'Atelier Volta',
      villeSignature: 'Pointe-Noire',
      apposerSignature: true,
      signatureDataUrl: pngDataUrl(60, 30, [29, 63, 145]),
    });
    const parts: number[] = [];
    const resultat = await exporterPdf(modele, 'module1-portrait-1764408600000', false, (part) => parts.push(part));
    expect(resultat.ok).toBe(true);
    // The bar moves forward only, and ends full once every page is drawn.
    expect(parts.length).toBeGreaterThan(1);
    expect(parts.every((x, i) => i === 0 || x >= parts[i - 1])).toBe(true);
    expect(parts.at(-1)).toBe(1);
    expect(resultat.message).toBe(`Fichier enregistré dans : ${resultat.chemin}`);
    portrait = resultat.chemin;
    paysage = join(dossier, 'paysage.pdf');
    writeFileSync(paysage, await genererPdf(listeReparations(3, 'landscape')));
    const { profil } = contexteReparations();
    vierge = (await exporterFicheVierge(REPARATIONS, profil, null, { vierge: 'landscape' }, MAINTENANT)).chemin;
  }, 60_000);

  afterAll(() => {
    delete (globalThis as { __TALVEN_HOTE__?: unknown }).__TALVEN_HOTE__;
    if (dossier) rmSync(dossier, { recursive: true, force: true });
  });

  it('export: one save per document through the host, named .pdf, as PDF bytes', () => {
    expect(appels.filter((a) => a.commande === 'commencer_fichier_local').map((a) => a.args.nomFichier)).toEqual([
      'module1-portrait-1764408600000.pdf',
      'fiche-vierge-module1-landscape.pdf',
    ]);
    expect(appels.filter((a) => a.commande === 'terminer_fichier_local')).toHaveLength(2);
    expect(readFileSync(portrait).subarray(0, 5).toString('latin1')).toBe('%PDF-');
  });

  const fichier = (quel: string) => ({ portrait, paysage, vierge })[quel] ?? '';

  it.each([['portrait'], ['paysage'], ['vierge']])('qpdf --check passes (%s)', (quel) => {
    const sortie = lancer('qpdf', '--check', fichier(quel));
    expect(sortie).toContain('No syntax or stream encoding errors found');
  });

  it.each<[string, string, number]>([
    ['portrait', '595.28 x 841.89 pts (A4)', 2],
    ['paysage', '841.89 x 595.28 pts (A4)', 1],
    ['vierge', '841.89 x 595.28 pts (A4)', 1],
  ])('pdfinfo: %s page size and page count', (quel, taille, pages) => {
    const sortie = lancer('pdfinfo', fichier(quel));
    expect(sortie).toMatch(new RegExp(`Page size:\\s+${taille.replace(/[()]/g, '\\$&')}`));
    expect(sortie).toMatch(new RegExp(`Pages:\\s+${pages}\\n`));
  });

  it('pdffonts: Roboto Regular, Medium and Italic embedded as subsets', () => {
    const lignes = lancer('pdffonts', portrait).split('\n').slice(2).filter(Boolean);
    const polices = lignes.map((l) => {
      const [nom, ...reste] = l.trim().split(/\s+/);
      const [emb, sub] = reste.slice(-5, -3);
      return [nom.replace(/^[A-Z]{6}\+/, ''), emb, sub];
    });
    expect(polices.sort()).toEqual([
      ['Roboto-Italic', 'yes', 'yes'],
      ['Roboto-Medium', 'yes', 'yes'],
      ['Roboto-Regular', 'yes', 'yes'],
    ]);
  });

  it('pdftotext: French texts, the header row again on page 2, a footer per page, every row once', () => {
    const page = (n: number) => lancer('pdftotext', '-layout', '-f', String(n), '-l', String(n), portrait, '-');
    const [un, deux] = [page(1), page(2)];
    // The long title wraps: compare it with the line breaks folded.
    expect(un.replace(/\s+/g, ' ')).toContain(titreDocumentListe(REPARATIONS).toUpperCase());
    expect(un).toContain('Date : 29/11/2026');
    expect(un).toContain('A4 Portrait · Page 1 sur 2');
    expect(deux).toContain('A4 Portrait · Page 2 sur 2');
    for (const texte of [un, deux]) {
      expect(texte).toMatch(/N° fiche atelier\s+Date dépôt\s+Nom du client\s+Marque & modèle\s+Total réparation\s+Reste au retrait/);
    }
    expect(deux).toContain(`TOTAL (${NOMBRE})`);
    expect(deux).toContain('Fait à Pointe-Noire, le 29/11/2026');
    expect(deux).toContain('Signature importée');
    const tout = un + deux;
    for (let i = 1; i <= NOMBRE; i++) {
      const numero = `ATL-REP-${String(i).padStart(3, '0')}`;
      expect(tout.split(numero).length - 1, numero).toBe(1);
    }
  });

  it('pdftotext: the blank sheet has its grid and no signature block', () => {
    const texte = lancer('pdftotext', '-layout', vierge, '-');
    expect(texte.replace(/\s+/g, ' ')).toContain(`FICHE DE SAISIE VIERGE — ${REPARATIONS.nom.toUpperCase()}`);
    expect(texte).toMatch(/Repère\s+N° fiche atelier.*Reporté\s+Réf\. app/);
    // pdftotext may fold the narrow blank inside "[ ]".
    expect(texte.match(/\[ ?\]/g)).toHaveLength(10);
    expect(texte).toContain('A4 Paysage · Page 1 sur 1');
    expect(texte).not.toContain('Fait à');
  });

  it('pdftoppm renders both pages', () => {
    const racine = join(dossier, 'rendu');
    lancer('pdftoppm', '-png', '-r', '60', portrait, racine);
    for (const n of [1, 2]) {
      const png = readFileSync(`${racine}-${n}.png`);
      expect(png.subarray(1, 4).toString('latin1')).toBe('PNG');
    }
    if (process.env.ATELIER_PDF_GARDER) {
      writeFileSync(join(process.env.ATELIER_PDF_GARDER, 'portrait.pdf'), readFileSync(portrait));
      writeFileSync(join(process.env.ATELIER_PDF_GARDER, 'paysage.pdf'), readFileSync(paysage));
      writeFileSync(join(process.env.ATELIER_PDF_GARDER, 'vierge.pdf'), readFileSync(vierge));
    }
  });
});
