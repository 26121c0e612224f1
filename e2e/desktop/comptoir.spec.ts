// At the counter in the real window: a repair's receipt saved as a PDF of the
// roll's width whose code a 203 dpi print still decodes, the same receipt sent
// through WebKitGTK's print dialog onto paper of its size, and a scanned
// reference opening its record while hand typing does not.
import { expect, test } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { AtelierBureau } from './atelier';
import { PIN_PROPRIETAIRE, creerProprietaire } from './partage';
import { scriptPilote } from './pilote';

test.describe.configure({ mode: 'serial' });

let atelier: AtelierBureau;
let reference = '';
const CLIENT = 'Client Comptoir Ngoma';

test.beforeAll(async () => {
  atelier = await AtelierBureau.demarrer();
});

test.afterAll(async () => {
  await atelier?.arreter();
});

const messageModule = () =>
  atelier.session.executer<string>(`return document.querySelector('[data-testid="message-info-module"] .talven-alert-texte')?.textContent ?? '';`);

/** Page width and height in millimetres, as pdfinfo reads them in points. */
function tailleMm(chemin: string): [number, number] {
  const [, l, h] = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(execFileSync('pdfinfo', [chemin], { encoding: 'utf8' })) ?? [];
  return [(Number(l) * 25.4) / 72, (Number(h) * 25.4) / 72];
}

/** The first page rendered at a thermal head's 203 dpi, read by zbar. */
function codeLu(chemin: string): string {
  const dossier = mkdtempSync(join(tmpdir(), 'atelier-qr-'));
  try {
    execFileSync('pdftoppm', ['-r', '203', '-gray', '-png', '-f', '1', '-l', '1', chemin, join(dossier, 'page')]);
    const png = readdirSync(dossier).find((f) => f.endsWith('.png'));
    return execFileSync('zbarimg', ['--quiet', '--raw', join(dossier, png ?? '')], { encoding: 'utf8' }).trim();
  } finally {
    rmSync(dossier, { recursive: true, force: true });
  }
}

/** Keys dispatched to the page `ecart` ms apart, as a scanner or a person would type them. */
async function taper(texte: string, ecart: number): Promise<void> {
  await atelier.session.executerAsync(
    `const [texte, ecart] = arguments;
     const fini = arguments[arguments.length - 1];
     (async () => {
       const cible = document.activeElement ?? document.body;
       for (const key of [...Array.from(texte), 'Enter']) {
         cible.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
         await new Promise((r) => setTimeout(r, ecart));
       }
     })().then(() => fini(true));`,
    [texte, ecart],
  );
}

test('a repair, its receipt at 80 mm: exact width, its texts, and a code that decodes at 203 dpi', async () => {
  await creerProprietaire(atelier);
  await atelier.cliquerTexte('nav.talven-barre-laterale [data-testid="nav-module1"]', '');
  await atelier.attendreTestId('module-module1');
  await atelier.cliquerTestId('ajouter-module1');
  const valeurs = { nom_client: CLIENT, modele_appareil: 'Tecno Camon 20', quantite: '1', prix_unitaire: '35000', montant_verse: '10000' };
  for (const [cle, valeur] of Object.entries(valeurs)) await atelier.remplirTestId('champ-' + cle, valeur);
  await atelier.cliquerTestId('bouton-enregistrer');
  await atelier.attendre(`document.querySelector('[data-testid="liste-module1"]')?.textContent.includes(${JSON.stringify(CLIENT)})`);
  await atelier.session.executer(
    `Array.from(document.querySelectorAll('[data-testid="liste-module1"] tbody tr')).find((l) => l.textContent.includes(${JSON.stringify(CLIENT)})).querySelector('.talven-col-actions button').click();`,
  );
  await atelier.attendreTestId('fiche-module1');
  reference = await atelier.session.executer<string>(`return document.querySelector('[data-testid="fiche-module1"] h2').textContent.split(' — ').pop().trim();`);
  expect(reference).toMatch(/^\S{6,}$/);

  expect(await atelier.texteTestId('btn-ticket-module1')).toBe('Ticket 80 mm');
  await atelier.cliquerTestId('btn-ticket-module1');
  await atelier.attendre(`document.querySelector('[data-testid="apercu-ticket"] [data-pret="oui"]')`);
  await atelier.cliquerTestId('btn-ticket-pdf');
  await atelier.attendre(`(document.querySelector('[data-testid="message-info-module"] .talven-alert-texte')?.textContent ?? '').startsWith('Fichier enregistré dans : ')`, 60_000);
  const chemin = (await messageModule()).slice('Fichier enregistré dans : '.length);
  expect(chemin.endsWith(`ticket-${reference}.pdf`), chemin).toBe(true);
  const [largeur, hauteur] = tailleMm(chemin);
  expect(Math.abs(largeur - 80)).toBeLessThanOrEqual(0.5);
  expect(hauteur).toBeGreaterThan(60);
  const texte = execFileSync('pdftotext', ['-layout', chemin, '-'], { encoding: 'utf8' });
  for (const attendu of ['TICKET DE DÉPÔT', reference, CLIENT, 'Tecno Camon 20', 'Garantie 30 jours', 'Reste']) expect(texte).toContain(attendu);
  expect(codeLu(chemin)).toBe(reference);
});

test('a scanned reference opens its record; the same keys typed by hand do not; an unknown one says so', async () => {
  await atelier.cliquerTexte('.talven-dialogue-actions button', 'Fermer');
  await atelier.cliquerTestId('nav-accueil');
  await atelier.attendreTestId('accueil');

  await taper(reference, 120);
  await new Promise((r) => setTimeout(r, 500));
  expect(await atelier.session.executer<boolean>(`return !!document.querySelector('[data-testid="fiche-module1"]');`)).toBe(false);

  await taper(reference, 5);
  await atelier.attendreTestId('fiche-module1');
  expect(await atelier.session.executer<string>(`return document.querySelector('[data-testid="fiche-module1"]').textContent;`)).toContain(CLIENT);

  await taper('ATL-INCONNU-99', 5);
  await atelier.attendre(`document.querySelector('[data-testid="message-scan"]')?.textContent.includes('Aucune fiche pour « ATL-INCONNU-99 ».')`);
});

test('"Imprimer" of the receipt reaches the print dialog on paper of the roll\'s width', async () => {
  expect(existsSync(atelier.sortieImpression)).toBe(false);
  await atelier.relancerSansAutomatisation(
    scriptPilote(
      PIN_PROPRIETAIRE,
      `(await attendre(() => document.querySelector('nav.talven-barre-laterale [data-testid="nav-module1"]'))).click();
(await attendre(() => Array.from(document.querySelectorAll('[data-testid="liste-module1"] tbody tr'))
  .find((l) => l.textContent.includes(${JSON.stringify(CLIENT)}))?.querySelector('.talven-col-actions button'))).click();
(await attendre(parTest('btn-ticket-module1'))).click();
await attendre(() => document.querySelector('[data-testid="apercu-ticket"] [data-pret="oui"]'));
(await attendre(parTest('btn-imprimer-ticket'))).click();`,
    ),
  );
  await expect
    .poll(
      () => {
        try {
          return execFileSync('pdftotext', [atelier.sortieImpression, '-'], { encoding: 'utf8' });
        } catch {
          return '';
        }
      },
      { timeout: 60_000 },
    )
    .toContain(CLIENT);
  const [largeur] = tailleMm(atelier.sortieImpression);
  expect(Math.abs(largeur - 80)).toBeLessThanOrEqual(0.5);
  // One ticket out of the printer, no blank one after it.
  expect(execFileSync('pdfinfo', [atelier.sortieImpression], { encoding: 'utf8' })).toMatch(/Pages:\s+1\n/);
});
