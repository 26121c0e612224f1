// Documents in the real window: PDF exports land in the desktop user's documents
// folder (no USERPROFILE, an XDG HOME), and "Imprimer" reaches WebKitGTK's print
// dialog for the hidden frame, which the host accepts onto a PDF file in test mode.
import { expect, test } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { basename, join } from 'node:path';

import { AtelierBureau } from './atelier';
import { scriptPilote } from './pilote';

test.describe.configure({ mode: 'serial' });

let atelier: AtelierBureau;

test.beforeAll(async () => {
  atelier = await AtelierBureau.demarrer({ maisonXdg: true });
});

test.afterAll(async () => {
  await atelier?.arreter();
});

const CLIENTS = ['Client Bureau Mabiala', 'Client Bureau Okemba'];
/** Narrow table cells may wrap a name: its last word stays whole. */
const NOMS = CLIENTS.map((c) => c.split(' ').at(-1) ?? c);

const message = () =>
  atelier.session.executer<string>(`return document.querySelector('[data-testid="message-info-module"] .talven-alert-texte')?.textContent ?? '';`);

/** Waits for the module's message to start with `debut` (and differ from `avant`) and returns it whole. */
async function attendreMessage(debut: string, avant = ''): Promise<string> {
  await atelier.attendre(
    `((t) => t.startsWith(${JSON.stringify(debut)}) && t !== ${JSON.stringify(avant)})(document.querySelector('[data-testid="message-info-module"] .talven-alert-texte')?.textContent ?? '')`,
    60_000,
  );
  return message();
}

/** `qpdf --check` exits non-zero on a damaged file, which fails the test here. */
function verifierPdf(chemin: string): string {
  execFileSync('qpdf', ['--check', chemin], { stdio: 'pipe' });
  return execFileSync('pdftotext', ['-layout', chemin, '-'], { encoding: 'utf8' });
}

function pagesPdf(chemin: string): string {
  return /Page size:.*/.exec(execFileSync('pdfinfo', [chemin], { encoding: 'utf8' }))?.[0] ?? '';
}

const DOSSIER_DOCUMENTS = () => join(atelier.maison, 'Mes documents', 'TALVEN Atelier Mobile Pro');

/** The saved file named by "Fichier enregistré dans : <path> (<orientation>)". */
function cheminEnregistre(texte: string, orientation: string): string {
  const fin = ` (${orientation})`;
  expect(texte.endsWith(fin), texte).toBe(true);
  return texte.slice('Fichier enregistré dans : '.length, -fin.length);
}

test('set-up, then two repair tickets in the module list', async () => {
  await atelier.attendreTestId('ecran-assistant');
  await atelier.saisirTestId('champ-pin', '481357');
  await atelier.cliquerTestId('bouton-creer-proprietaire');
  await atelier.attendreTestId('accueil', 60_000);
  await atelier.cliquerTexte('nav.talven-barre-laterale [data-testid="nav-module1"]', '');
  await atelier.attendreTestId('module-module1');
  for (const nom of CLIENTS) {
    await atelier.cliquerTestId('ajouter-module1');
    const valeurs = { nom_client: nom, modele_appareil: 'Samsung Galaxy A55', quantite: '4', prix_unitaire: '12500', montant_verse: '60000' };
    for (const [cle, valeur] of Object.entries(valeurs)) await atelier.remplirTestId('champ-' + cle, valeur);
    await atelier.cliquerTestId('bouton-enregistrer');
    await attendreMessage('Enregistrement créé avec succès.');
    await atelier.attendre(`document.querySelector('[data-testid="liste-module1"]')?.textContent.includes(${JSON.stringify(nom)})`);
  }
});

test('"Exporter PDF" of a record saves a sound PDF in the XDG documents folder', async () => {
  await atelier.cliquerTexte('[data-testid="liste-module1"] tbody tr', CLIENTS[0], '.talven-col-actions button');
  await atelier.cliquerTestId('pdf-module1');
  const chemin = cheminEnregistre(await attendreMessage('Fichier enregistré dans : '), 'Portrait (A4 vertical)');
  expect(chemin.startsWith(DOSSIER_DOCUMENTS() + '/'), chemin).toBe(true);
  expect(basename(chemin)).toMatch(/^module1-portrait-\d+\.pdf$/);
  expect(readdirSync(DOSSIER_DOCUMENTS())).toEqual([basename(chemin)]);
  const texte = verifierPdf(chemin);
  expect(texte).toContain(CLIENTS[0]);
  expect(texte).not.toContain(CLIENTS[1]);
  expect(pagesPdf(chemin)).toMatch(/595\.\d* x 841\.\d* pts \(A4\)/);
  // Nothing is opened unless asked.
  expect(atelier.ouvertures()).toEqual([]);
});

test('"Exporter PDF sélection" saves the selected list as a landscape PDF beside it', async () => {
  await atelier.cliquerTexte('nav.talven-barre-laterale [data-testid="nav-module1"]', '');
  await atelier.attendreTestId('liste-module1');
  await atelier.session.cliquer(await atelier.session.trouver('[data-testid="liste-module1"] thead input[type="checkbox"]'));
  const avant = await message();
  await atelier.cliquerTexte('.talven-barre-selection button', 'Exporter PDF sélection');
  const chemin = cheminEnregistre(await attendreMessage('Fichier enregistré dans : ', avant), 'Paysage (A4 horizontal)');
  expect(chemin.startsWith(DOSSIER_DOCUMENTS() + '/'), chemin).toBe(true);
  expect(basename(chemin)).toMatch(/^module1-landscape-\d+\.pdf$/);
  expect(readdirSync(DOSSIER_DOCUMENTS())).toHaveLength(2);
  const texte = verifierPdf(chemin);
  for (const nom of NOMS) expect(texte).toContain(nom);
  expect(texte).toContain('TOTAL (2)');
  expect(pagesPdf(chemin)).toMatch(/841\.\d* x 595\.\d* pts \(A4\)/);
});

test('"Imprimer" in the window without automation opens the print dialog on the record, not on the window', async () => {
  expect(existsSync(atelier.sortieImpression)).toBe(false);
  // Unlock, open the first record and click "Imprimer", as a user would.
  await atelier.relancerSansAutomatisation(
    scriptPilote(
      '481357',
      `(await attendre(() => document.querySelector('nav.talven-barre-laterale [data-testid="nav-module1"]'))).click();
(await attendre(() => Array.from(document.querySelectorAll('[data-testid="liste-module1"] tbody tr'))
  .find((l) => l.textContent.includes(${JSON.stringify(CLIENTS[0])}))?.querySelector('.talven-col-actions button'))).click();
(await attendre(parTest('imprimer-module1'))).click();`,
    ),
  );
  // The file printer writes once the page has handed the frame over.
  await expect
    .poll(
      () => {
        try {
          return verifierPdf(atelier.sortieImpression);
        } catch {
          return '';
        }
      },
      { timeout: 60_000 },
    )
    .toContain(NOMS[0]);
  const imprime = verifierPdf(atelier.sortieImpression);
  expect(imprime).toContain('Samsung Galaxy A55');
  // The hidden frame was printed, not the application around it.
  expect(imprime).not.toContain('Exporter PDF');
  expect(imprime).not.toContain(NOMS[1]);
});
