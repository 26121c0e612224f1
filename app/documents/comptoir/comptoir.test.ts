// Receipts and labels: their lines per kind of record, and the real PDF read
// back by poppler and zbar at a thermal printer's resolution.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appliquerCalculs, fusionnerProfil, moduleParId } from '../../records';
import type { FicheDocument } from '../types';
import { genererPdfComptoir } from '../pdf';
import {
  LONGUEUR_MAX_NOTES,
  construireEtiquette,
  construireTicket,
  moduleAvecTicket,
  nomFichierComptoir,
  type ModeleComptoir,
  type ModeleTicket,
} from './modele';
import { pageComptoir } from './page';
import { enregistrerPreferencesComptoir, lirePreferencesComptoir, type LargeurTicket } from './preferences';

const MAINTENANT = new Date(2026, 10, 29, 9, 5);
const PROFIL = fusionnerProfil({ nomOrganisme: 'Atelier Volta', devise: 'FCFA', mentionsDroite: 'Pointe-Noire\nTél. 06 000 00 00' });
const [REPARATIONS, RECONDITIONNES, PIECES, CONTACTS, CAISSE] = ['module1', 'module2', 'module3', 'module4', 'module5'].map(moduleParId);

const reparation = (autres: Partial<FicheDocument> = {}): FicheDocument =>
  appliquerCalculs(REPARATIONS, {
    id: 'id-rep-1',
    numero_fiche: 'ATL-REP-0042',
    date_depot: '31/01/2026',
    date_livraison: '01/02/2026',
    nom_client: 'Aïcha Mbemba',
    modele_appareil: 'Samsung Galaxy A54',
    type_panne: 'Remplacement écran OLED / LCD',
    numero_imei: '356938035643809',
    quantite: 1,
    prix_unitaire: 45000,
    montant_verse: 20000,
    mode_paiement: 'Espèces atelier',
    statut: 'Diagnostic en cours',
    observations: 'Code verrou 1234\nSIM retirée',
    ...autres,
  }) as FicheDocument;

const texteLignes = (t: ModeleTicket) => t.lignes.map((l) => `${l.libelle} : ${l.valeur}`);

describe('receipt models', () => {
  it.each<[string, () => ModeleTicket, Partial<ModeleTicket>, string[]]>([
    [
      'repair, 80 mm',
      () => construireTicket(REPARATIONS, reparation(), PROFIL, 80, MAINTENANT),
      { titre: 'Ticket de dépôt', reference: 'ATL-REP-0042', largeurMm: 80, utileMm: 72, garantie: 'Garantie 30 jours sur la réparation effectuée.', qr: 'ATL-REP-0042' },
      [
        'Dépôt : 31/01/2026',
        'Retrait prévu : 01/02/2026',
        'Client : Aïcha Mbemba',
        'Appareil : Samsung Galaxy A54',
        'IMEI : 356938035643809',
        'Intervention : Remplacement écran OLED / LCD',
        'Paiement : Espèces atelier',
        'État : Diagnostic en cours',
      ],
    ],
    [
      'repair, 58 mm, without IMEI nor notes',
      () => construireTicket(REPARATIONS, reparation({ numero_imei: '  ', observations: '' }), PROFIL, 58, MAINTENANT),
      { largeurMm: 58, utileMm: 48 },
      [
        'Dépôt : 31/01/2026',
        'Retrait prévu : 01/02/2026',
        'Client : Aïcha Mbemba',
        'Appareil : Samsung Galaxy A54',
        'Intervention : Remplacement écran OLED / LCD',
        'Paiement : Espèces atelier',
        'État : Diagnostic en cours',
      ],
    ],
    [
      'refurbished sale',
      () =>
        construireTicket(
          RECONDITIONNES,
          appliquerCalculs(RECONDITIONNES, {
            id: 'a',
            code_appareil: 'ATL-APP-7',
            date_entree: '02/03/2026',
            modele_stockage: 'iPhone 12 128 Go noir',
            grade_etat: 'Grade A (Très bon état)',
            numero_imei: '353246110000001',
            etat_batterie: '89 %',
            quantite: 1,
            prix_achat: 150000,
            prix_unitaire: 210000,
            statut: 'Vendu & Garanti 3 mois',
          }) as FicheDocument,
          PROFIL,
          80,
          MAINTENANT,
        ),
      { titre: 'Reçu de vente', reference: 'ATL-APP-7', garantie: 'Garantie 3 mois à compter de la date de vente.' },
      [
        'Mise en vente : 02/03/2026',
        'Appareil : iPhone 12 128 Go noir',
        'IMEI : 353246110000001',
        'Grade : Grade A (Très bon état)',
        'Batterie : 89 %',
        'Quantité : 1',
        'État : Vendu & Garanti 3 mois',
      ],
    ],
    [
      'cash movement',
      () =>
        construireTicket(
          CAISSE,
          { id: 'c', numero_piece: 'ATL-CAI-9', date_operation: '05/04/2026', type_operation: 'Acompte client reçu', libelle_operation: 'Écran A54', montant: 20000, mode_paiement: 'MTN Mobile Money', statut: 'Validée' } as FicheDocument,
          PROFIL,
          58,
          MAINTENANT,
        ),
      { titre: 'Reçu de caisse', reference: 'ATL-CAI-9' },
      ['Date : 05/04/2026', 'Type : Acompte client reçu', 'Motif : Écran A54', 'Canal : MTN Mobile Money', 'Statut : Validée'],
    ],
  ])('%s', (_cas, construire, attendu, lignes) => {
    const t = construire();
    expect(t).toMatchObject(attendu);
    expect(texteLignes(t)).toEqual(lignes);
    if (t.reference === 'ATL-CAI-9') expect(t).not.toHaveProperty('garantie');
    if (!t.lignes.some((l) => l.libelle === 'IMEI')) expect(t).not.toHaveProperty('notes');
    expect(t.entete).toEqual(['Atelier Volta', 'Pointe-Noire', 'Tél. 06 000 00 00']);
    expect(t.pied).toBe('Édité le 29/11/2026 à 09:05');
  });

  it('amounts carry the currency, the balance in bold', () => {
    const t = construireTicket(REPARATIONS, reparation(), PROFIL, 80, MAINTENANT);
    expect(t.montants.map((m) => [m.libelle, m.valeur.replace(/\u202f|\u00a0/g, ' '), m.fort ?? false])).toEqual([
      ['Total', '45 000 FCFA', false],
      ['Payé', '20 000 FCFA', false],
      ['Reste', '25 000 FCFA', true],
    ]);
  });

  it('long texts are folded and cut, never left to fill the roll', () => {
    const nom = 'Jean-Baptiste '.repeat(40);
    const notes = Array.from({ length: 300 }, (_, i) => `ligne ${i} ${'x'.repeat(20)}`).join('\n');
    const t = construireTicket(REPARATIONS, reparation({ nom_client: nom, observations: notes }), PROFIL, 58, MAINTENANT);
    const client = t.lignes.find((l) => l.libelle === 'Client')!.valeur;
    expect(Array.from(client).length).toBeLessThanOrEqual(90);
    expect(client.endsWith('…')).toBe(true);
    expect(Array.from(t.notes!.valeur).length).toBeLessThanOrEqual(LONGUEUR_MAX_NOTES);
    expect(t.notes!.valeur.split('\n').length).toBeLessThanOrEqual(6);
  });

  it('only repairs, refurbished devices and cash movements have a receipt', () => {
    expect([REPARATIONS, RECONDITIONNES, PIECES, CONTACTS, CAISSE].map(moduleAvecTicket)).toEqual([true, true, false, false, true]);
  });

  it('a reference too long for a QR code leaves the code out', () => {
    const t = construireTicket(REPARATIONS, reparation({ numero_fiche: 'R'.repeat(200) }), PROFIL, 80, MAINTENANT);
    expect(t.qr).toBeNull();
    expect(pageComptoir(t)).not.toContain('class="qr"');
  });

  it('the print page escapes what the record holds', () => {
    const page = pageComptoir(construireTicket(REPARATIONS, reparation({ nom_client: '<script>x</script>' }), PROFIL, 80, MAINTENANT), 120);
    expect(page).not.toContain('<script>');
    expect(page).toContain('@page{size:80mm 120.0mm;margin:0}');
  });

  it('file names', () => {
    expect(nomFichierComptoir(construireTicket(REPARATIONS, reparation(), PROFIL, 80))).toBe('ticket-ATL-REP-0042.pdf');
    expect(nomFichierComptoir(construireEtiquette(REPARATIONS, reparation(), '50x30'))).toBe('etiquette-ATL-REP-0042.pdf');
  });
});

describe('counter preferences', () => {
  const memoire = () => {
    const m = new Map<string, string>();
    return { getItem: (k: string) => m.get(k) ?? null, setItem: (k: string, v: string) => void m.set(k, v), removeItem: (k: string) => void m.delete(k), m };
  };
  it.each([
    [null, { largeurTicket: 80, formatEtiquette: '50x30' }],
    ['pas du json', { largeurTicket: 80, formatEtiquette: '50x30' }],
    ['{"largeurTicket":58,"formatEtiquette":"62x29"}', { largeurTicket: 58, formatEtiquette: '62x29' }],
    ['{"largeurTicket":"58","formatEtiquette":"A4"}', { largeurTicket: 80, formatEtiquette: '50x30' }],
    ['[58]', { largeurTicket: 80, formatEtiquette: '50x30' }],
  ])('stored %s reads as %o', (stocke, attendu) => {
    const s = memoire();
    if (stocke !== null) s.setItem('talven-comptoir-v1', stocke);
    expect(lirePreferencesComptoir(s)).toEqual(attendu);
  });

  it('a change stores the whole entry', () => {
    const s = memoire();
    enregistrerPreferencesComptoir(s, { largeurTicket: 58 });
    expect(JSON.parse(s.m.get('talven-comptoir-v1')!)).toEqual({ largeurTicket: 58, formatEtiquette: '50x30' });
  });
});

const OUTILS = ['pdfinfo', 'pdftotext', 'pdftoppm', 'zbarimg'];
const absents = OUTILS.filter((o) => spawnSync('which', [o]).status !== 0);

describe.skipIf(absents.length > 0)('receipt and label PDFs read back', () => {
  let dossier = '';
  const lancer = (outil: string, ...args: string[]) => execFileSync(outil, args, { encoding: 'utf8' });
  const ecrire = async (nom: string, modele: ModeleComptoir) => {
    const chemin = join(dossier, nom);
    writeFileSync(chemin, await genererPdfComptoir(modele));
    return chemin;
  };
  /** Page size in millimetres, as pdfinfo reads it in points. */
  const tailleMm = (chemin: string) => {
    const [, l, h] = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(lancer('pdfinfo', chemin)) ?? [];
    return [(Number(l) * 25.4) / 72, (Number(h) * 25.4) / 72];
  };
  const qrLu = (chemin: string) => {
    const base = join(dossier, `rendu-${Math.random().toString(36).slice(2)}`);
    lancer('pdftoppm', '-r', '203', '-png', '-gray', chemin, base);
    const png = readdirSync(dossier).filter((f) => f.startsWith(base.split('/').pop()!))[0];
    return lancer('zbarimg', '--quiet', '--raw', join(dossier, png)).trim();
  };

  beforeAll(() => {
    dossier = mkdtempSync(join(tmpdir(), 'atelier-comptoir-'));
  });
  afterAll(() => {
    if (dossier) rmSync(dossier, { recursive: true, force: true });
  });

  it.each<[string, LargeurTicket, Partial<FicheDocument>]>([
    ['80 mm', 80, {}],
    ['58 mm', 58, {}],
    [
      '58 mm with long, wide and foreign texts',
      58,
      {
        nom_client: 'Wolfeschlegelsteinhausenbergerdorff-Müller Ñandú 😀 محمد بن سلمان',
        numero_imei: '3569380356438093569380356438093569',
        observations: Array.from({ length: 400 }, (_, i) => `Rayure n°${i} côté gauche, écran fêlé`).join('\n'),
        prix_unitaire: 999999999999,
      },
    ],
  ])('ticket %s: page width, French texts and a QR code that decodes at 203 dpi', async (_cas, largeur, autres) => {
    const modele = construireTicket(REPARATIONS, reparation(autres), PROFIL, largeur, MAINTENANT);
    const chemin = await ecrire(`ticket-${largeur}-${Math.random()}.pdf`, modele);
    const [l, h] = tailleMm(chemin);
    expect(Math.abs(l - largeur)).toBeLessThanOrEqual(0.5);
    expect(h).toBeGreaterThan(60);
    expect(lancer('pdfinfo', chemin)).toMatch(/Pages:\s+1\n/);
    const texte = lancer('pdftotext', '-layout', chemin, '-');
    for (const attendu of ['TICKET DE DÉPÔT', 'ATL-REP-0042', 'Garantie 30 jours', 'Signature client', 'État réception', 'Reste']) {
      expect(texte).toContain(attendu);
    }
    expect(qrLu(chemin)).toBe('ATL-REP-0042');
  }, 30_000);

  it.each([
    ['50x30', 50, 30],
    ['62x29', 62, 29],
  ] as const)('label %s: exact size, its texts and its code', async (format, largeur, hauteur) => {
    const chemin = await ecrire(`etiquette-${format}.pdf`, construireEtiquette(REPARATIONS, reparation(), format));
    const [l, h] = tailleMm(chemin);
    expect(Math.abs(l - largeur)).toBeLessThanOrEqual(0.5);
    expect(Math.abs(h - hauteur)).toBeLessThanOrEqual(0.5);
    expect(lancer('pdfinfo', chemin)).toMatch(/Pages:\s+1\n/);
    const texte = lancer('pdftotext', chemin, '-');
    for (const attendu of ['ATL-REP-0042', 'Aïcha Mbemba', 'Samsung Galaxy A54', 'Dépôt 31/01/2026']) expect(texte).toContain(attendu);
    expect(qrLu(chemin)).toBe('ATL-REP-0042');
  }, 30_000);
});
