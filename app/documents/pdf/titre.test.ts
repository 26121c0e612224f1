// Training titles: the definition's measures and texts, then the real file
// read back by qpdf and poppler.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { EDITEUR, NOM_PRODUIT } from '../../records';
import { nomFichierTitre, type TitreOfficiel } from '../titre';
import { exporterTitrePdf, genererPdfTitre } from './generation';
import { definitionTitrePdf } from './titre';
import type { NoeudPdf } from './types-pdfmake';

const CERTIFICAT: TitreOfficiel = {
  typeTitre: 'certificat',
  apprenant: 'Grâce Mbemba',
  moduleNom: 'Répertoire clients atelier, boutiques partenaires et grossistes pièces',
  note: 20,
  dateReussite: '14/12/2026',
  dateDelivrance: '14/12/2026',
  reference: 'CERT-ATL-MODULE4-4285',
};
const DIPLOME: TitreOfficiel = {
  typeTitre: 'diplome',
  apprenant: 'Grâce Mbemba',
  dateReussite: '15/12/2026',
  dateDelivrance: '15/12/2026',
  reference: 'DIPL-ATL-0917',
};

/** Every text of a node tree, in reading order. */
function textes(noeud: NoeudPdf | NoeudPdf[] | undefined): string[] {
  if (!noeud) return [];
  if (Array.isArray(noeud)) return noeud.flatMap(textes);
  const propres = typeof noeud.text === 'string' ? [noeud.text] : textes(noeud.text);
  return [...propres, ...textes(noeud.stack), ...textes(noeud.columns), ...textes(noeud.table?.body.flat())];
}

describe('title definition', () => {
  it('file names by kind of title', () => {
    expect([nomFichierTitre(CERTIFICAT), nomFichierTitre(DIPLOME)]).toEqual([
      'Certificat-TALVEN-CERT-ATL-MODULE4-4285.pdf',
      'Diplome-TALVEN-DIPL-ATL-0917.pdf',
    ]);
  });

  it('A4 portrait, the page margins and the stripe of 390 + 133 pt', () => {
    const d = definitionTitrePdf(CERTIFICAT);
    expect([d.pageSize, d.pageOrientation, d.pageMargins, d.defaultStyle]).toEqual([
      'A4',
      'portrait',
      [36, 32, 36, 40],
      { font: 'Roboto', fontSize: 10, color: '#111318' },
    ]);
    expect(d.content[0].canvas?.map((f) => [f.w, f.h, f.color])).toEqual([
      [390, 8, '#1D3F91'],
      [133, 8, '#E8A808'],
    ]);
    expect(d.content[2].canvas?.map((f) => [f.x2, f.lineWidth, f.lineColor])).toEqual([
      [523, 1.8, '#1D3F91'],
      [523, 0.9, '#E8A808'],
    ]);
  });

  it.each<[string, TitreOfficiel, string[]]>([
    [
      'certificate',
      CERTIFICAT,
      [
        'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE',
        `TALVEN certifie que Grâce Mbemba a réussi avec succès le module « ${CERTIFICAT.moduleNom} » de la formation officielle à l'utilisation de ${NOM_PRODUIT}, avec la note vérifiée de 20/20 (seuil requis : 14/20).`,
        'Module validé',
        `${CERTIFICAT.moduleNom} — Note 20/20`,
      ],
    ],
    [
      'diploma',
      DIPLOME,
      [
        'DIPLÔME OFFICIEL TALVEN DE FIN DE FORMATION',
        `TALVEN certifie que Grâce Mbemba a complété et réussi avec succès l'ensemble des 5 modules de la formation officielle à l'utilisation de l'application métier ${NOM_PRODUIT} (v1.0.1).`,
        'Parcours validé',
        'Intégralité des 5 modules métier',
      ],
    ],
  ])('%s: heading, sentence and table rows', (_nom, titre, attendus) => {
    const d = definitionTitrePdf(titre);
    const tout = textes(d.content);
    for (const t of attendus) expect(tout).toContain(t);
    expect(tout).toEqual(
      expect.arrayContaining([
        'Décerné à',
        'Grâce Mbemba',
        `Réf. : ${titre.reference}`,
        `Réussite : ${titre.dateReussite}`,
        `Délivré le : ${titre.dateDelivrance}`,
        `Fait à Brazzaville, le ${titre.dateDelivrance}`,
        'POUR TALVEN',
        'Le Manager',
        EDITEUR.signataireNom,
        `${titre.dateReussite} / ${titre.dateDelivrance}`,
      ]),
    );
    expect(textes(d.footer(1, 1))).toEqual([
      `TALVEN — ${EDITEUR.devise} · ${EDITEUR.numeroAssistanceWhatsApp}`,
      `Réf. ${titre.reference} · Page 1 / 1`,
    ]);
  });
});

const OUTILS = ['qpdf', 'pdffonts', 'pdfinfo', 'pdftotext', 'pdftoppm'];
const absents = OUTILS.filter((o) => spawnSync('which', [o]).status !== 0);
const lancer = (outil: string, ...args: string[]) => execFileSync(outil, args, { encoding: 'utf8' });

describe.skipIf(absents.length > 0)('title PDF read back by qpdf and poppler', () => {
  let dossier = '';
  let certificat = '';
  let diplome = '';
  const noms: string[] = [];

  beforeAll(async () => {
    dossier = mkdtempSync(join(tmpdir(), 'atelier-titre-'));
    (globalThis as { __TALVEN_HOTE__?: unknown }).__TALVEN_HOTE__ = {
      invoke: async (_commande: string, args: Record<string, unknown>) => {
        noms.push(String(args.nomFichier));
        const chemin = join(dossier, String(args.nomFichier));
        writeFileSync(chemin, Buffer.from(String(args.contenuBase64), 'base64'));
        return chemin;
      },
    };
    const resultat = await exporterTitrePdf(CERTIFICAT);
    expect(resultat).toMatchObject({ ok: true, message: `Fichier enregistré dans : ${resultat.chemin}` });
    certificat = resultat.chemin;
    diplome = join(dossier, 'diplome.pdf');
    writeFileSync(diplome, await genererPdfTitre(DIPLOME));
  }, 60_000);

  afterAll(() => {
    delete (globalThis as { __TALVEN_HOTE__?: unknown }).__TALVEN_HOTE__;
    if (dossier) rmSync(dossier, { recursive: true, force: true });
  });

  it('saved once under its title name; qpdf finds no fault; one A4 portrait page', () => {
    expect(noms).toEqual(['Certificat-TALVEN-CERT-ATL-MODULE4-4285.pdf']);
    for (const f of [certificat, diplome]) {
      expect(lancer('qpdf', '--check', f)).toContain('No syntax or stream encoding errors found');
      const info = lancer('pdfinfo', f);
      expect(info).toMatch(/Page size:\s+595\.28 x 841\.89 pts \(A4\)/);
      expect(info).toMatch(/Pages:\s+1\n/);
    }
  });

  it('pdffonts: only Roboto, embedded (the pictures\u2019 texts included)', () => {
    const lignes = lancer('pdffonts', certificat).split('\n').slice(2).filter(Boolean);
    const polices = new Set(lignes.map((l) => l.trim().split(/\s+/)[0].replace(/^[A-Z]{6}\+/, '')));
    expect([...polices].sort()).toEqual(['Roboto-Italic', 'Roboto-Medium', 'Roboto-Regular']);
    for (const l of lignes) expect(l.trim().split(/\s+/).slice(-5, -3)).toEqual(['yes', 'yes']);
  });

  it('pdftotext: learner, module, mark, reference, dates and footer', () => {
    const texte = lancer('pdftotext', '-layout', certificat, '-');
    const plat = texte.replace(/\s+/g, ' ');
    for (const attendu of [
      'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE',
      'Grâce Mbemba',
      CERTIFICAT.moduleNom ?? '',
      '20/20',
      'Réf. : CERT-ATL-MODULE4-4285',
      'Fait à Brazzaville, le 14/12/2026',
      'Réf. CERT-ATL-MODULE4-4285 · Page 1 / 1',
    ]) {
      expect(plat).toContain(attendu);
    }
    const textDiplome = lancer('pdftotext', '-layout', diplome, '-').replace(/\s+/g, ' ');
    expect(textDiplome).toContain('DIPLÔME OFFICIEL TALVEN DE FIN DE FORMATION');
    expect(textDiplome).toContain('Intégralité des 5 modules métier');
  });

  it('pdftoppm renders the page', () => {
    const racine = join(dossier, 'rendu');
    lancer('pdftoppm', '-png', '-r', '60', certificat, racine);
    expect(readFileSync(`${racine}-1.png`).subarray(1, 4).toString('latin1')).toBe('PNG');
    if (process.env.ATELIER_PDF_GARDER) {
      writeFileSync(join(process.env.ATELIER_PDF_GARDER, 'certificat.pdf'), readFileSync(certificat));
      writeFileSync(join(process.env.ATELIER_PDF_GARDER, 'diplome.pdf'), readFileSync(diplome));
    }
  });
});
