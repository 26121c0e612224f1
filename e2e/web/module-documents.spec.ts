import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test, type Page } from '@playwright/test';
import { ouvrirEcran } from '../pages/atelier';
import { PageModule, REPARATION, demarrerSurModule } from '../pages/module';

async function creerReparation(m: PageModule, nom: string): Promise<void> {
  await m.nouveau();
  await m.saisir({ ...REPARATION, nom_client: nom });
  await m.enregistrer();
  await expect(m.message).toContainText('Enregistrement créé avec succès.');
}

test('the exported CSV, imported back, recreates the listed records', async ({ page }) => {
  const m = await demarrerSurModule(page, 'module1');
  await expect(m.exporterCsv).toBeDisabled();
  await creerReparation(m, 'Client CSV Mabiala');
  await creerReparation(m, 'Client CSV; Okemba');

  const { nom, texte } = await m.telechargerCsv();
  expect(nom).toMatch(/^module1-\d{2}-\d{2}-\d{4}\.csv$/);
  expect(texte.startsWith('\uFEFF')).toBe(true);
  expect(texte).toContain('"Client CSV; Okemba"');
  await expect(m.message).toContainText('2 ligne(s) CSV exportée(s).');

  await m.choisirCsv(nom, texte);
  await expect(m.message).toContainText('2 ligne(s) importée(s) depuis le fichier CSV.');
  await expect(m.compte).toHaveText('4 éléments');
  await m.rechercher('Okemba');
  await expect(m.lignes).toHaveCount(2);
  // The totals are recomputed from the imported quantity and unit price.
  await expect(m.lignes.nth(0)).toContainText(/50[\s\u00a0\u202f]000/);
  await expect(m.lignes.nth(1)).toContainText(/50[\s\u00a0\u202f]000/);
});

test('a file without data lines says so and creates nothing', async ({ page }) => {
  const m = await demarrerSurModule(page, 'module1');
  await m.choisirCsv('vide.csv', 'numero_fiche;nom_client\r\n');
  await expect(m.message).toContainText('Le fichier CSV ne contient aucune donnée à importer.');
  await expect(page.getByText('Aucun élément enregistré dans')).toBeVisible();
});

test('WhatsApp on the detail opens the recap of the record', async ({ page, context }) => {
  // The click-to-chat service is out of reach in tests: any answer will do.
  await context.route(/wa\.me|whatsapp\.com/, (r) => r.fulfill({ status: 200, body: '' }));
  const m = await demarrerSurModule(page, 'module1');
  await creerReparation(m, 'Client Recap Nkounkou');
  await m.ligne('Client Recap Nkounkou').getByRole('button', { name: 'Ouvrir' }).click();
  const [fenetre] = await Promise.all([context.waitForEvent('page'), m.fiche.getByRole('button', { name: 'WhatsApp' }).click()]);
  await expect(m.message).toContainText('WhatsApp ouvert avec le récapitulatif de la fiche.');
  const texte = new URL(fenetre.url()).searchParams.get('text') ?? '';
  expect(texte.split('\n')[0]).toBe('*Mon Entreprise — Fiche réparation*');
  expect(texte).toContain('- Nom du client : Client Recap Nkounkou');
  expect(texte).toMatch(/- Total réparation : 50[\s\u00a0\u202f]000 FCFA/);
});

test('orientations: chosen in the module, shown again by the settings, reset to the recommended ones', async ({ page }) => {
  const m = await demarrerSurModule(page, 'module1');
  const choisie = (prefixe: string, o: string) => expect(page.getByTestId(`${prefixe}-${o}`)).toHaveAttribute('aria-checked', 'true');
  await ouvrirEcran(page, 'parametres');
  await choisie('param-orientation-liste', 'landscape');
  await m.ouvrir();
  await choisie('orientation-liste', 'landscape');
  await page.getByTestId('orientation-liste-portrait').click();

  await ouvrirEcran(page, 'parametres');
  await choisie('param-orientation-liste', 'portrait');
  await choisie('param-orientation-fiche', 'portrait');
  await choisie('param-orientation-vierge', 'landscape');
  await page.getByTestId('param-orientation-fiche-landscape').click();

  await m.ouvrir();
  await creerReparation(m, 'Client Orientation Bikindou');
  await m.ligne('Client Orientation Bikindou').getByRole('button', { name: 'Ouvrir' }).click();
  await choisie('orientation-fiche', 'landscape');

  await ouvrirEcran(page, 'parametres');
  await page.getByTestId('btn-reinitialiser-orientations').click();
  await expect(page.getByTestId('message-parametres')).toContainText('Orientations réinitialisées');
  await choisie('param-orientation-fiche', 'portrait');
  await choisie('param-orientation-liste', 'landscape');
  expect(await page.evaluate(() => localStorage.getItem('talven-doc-orientation-v1'))).toBeNull();
  await m.ouvrir();
  await choisie('orientation-liste', 'landscape');
});

test('aligning the total column to the centre changes the list table and is remembered', async ({ page }) => {
  const m = await demarrerSurModule(page, 'module1');
  await creerReparation(m, 'Client Alignement Moukoko');
  const entete = m.liste.locator('thead th').filter({ hasText: 'Total réparation' });
  const cellule = m.lignes.first().locator('td').nth(5);
  await expect(cellule).toHaveCSS('text-align', 'right');
  await expect(m.boutonAlignement).toHaveText('Alignement');

  await m.boutonAlignement.click();
  await expect(m.barreAlignement).toBeVisible();
  await expect(page.getByTestId('align-cible-label')).toHaveText('Ligne 1 · N° fiche atelier');
  await entete.getByRole('button').click();
  await expect(page.getByTestId('align-cible-label')).toHaveText('En-tête · Total réparation');
  await expect(page.getByTestId('align-portee-colonne')).toHaveAttribute('aria-pressed', 'true');
  await page.getByTestId('align-h-center').click();
  await expect(cellule).toHaveCSS('text-align', 'center');
  await expect(entete).toHaveCSS('text-align', 'center');
  await expect(m.boutonAlignement).toHaveText('Alignement (1)');

  await page.reload();
  await m.ouvrir();
  await expect(m.boutonAlignement).toHaveText('Alignement (1)');
  await expect(m.lignes.first().locator('td').nth(5)).toHaveCSS('text-align', 'center');
  await m.boutonAlignement.click();
  await page.getByTestId('align-reset').click();
  await expect(m.boutonAlignement).toHaveText('Alignement');
  await expect(m.lignes.first().locator('td').nth(5)).toHaveCSS('text-align', 'right');
});

test('"Exporter PDF" on a record downloads a PDF named after the module and the record orientation', async ({ page }) => {
  const m = await demarrerSurModule(page, 'module1');
  await creerReparation(m, 'Client PDF Malonga');
  await m.ligne('Client PDF Malonga').getByRole('button', { name: 'Ouvrir' }).click();
  await page.getByTestId('orientation-fiche-landscape').click();
  const { nom, octets } = await m.telechargerPdfFiche();
  expect(nom).toMatch(/^module1-landscape-\d+\.pdf$/);
  expect(octets.subarray(0, 4).toString('latin1')).toBe('%PDF');
  await expect(m.message).toContainText(`Fichier « ${nom} » téléchargé. (Paysage (A4 horizontal))`);
});

test('without Web Workers the page makes the PDF itself, from the worker\'s own engine files', async ({ page }) => {
  await page.addInitScript(() => {
    delete (window as { Worker?: unknown }).Worker;
  });
  const charges: string[] = [];
  page.on('request', (r) => {
    if (r.url().includes('/assets/')) charges.push(new URL(r.url()).pathname.split('/').pop() ?? '');
  });
  const m = await demarrerSurModule(page, 'module1');
  const { nom, octets } = await m.telechargerFicheVierge();
  expect(nom).toBe('fiche-vierge-module1-landscape.pdf');
  expect(octets.subarray(0, 4).toString('latin1')).toBe('%PDF');
  // One engine in the build: the page loaded the worker module and its chunks.
  expect(charges.filter((f) => /^(travailleur|pdfmake|vfs_fonts)-/.test(f)).map((f) => f.split('-')[0]).sort()).toEqual([
    'pdfmake',
    'travailleur',
    'vfs_fonts',
  ]);
});

test('"Fiche vierge" downloads the blank sheet in the stored blank-sheet orientation', async ({ page }) => {
  const m = await demarrerSurModule(page, 'module1');
  const { nom, octets } = await m.telechargerFicheVierge();
  expect(nom).toBe('fiche-vierge-module1-landscape.pdf');
  expect(octets.subarray(0, 4).toString('latin1')).toBe('%PDF');
  await expect(m.message).toContainText(`Fichier « ${nom} » téléchargé. (Paysage (A4 horizontal))`);
});

test('"Imprimer" on a record reports the print with the record orientation', async ({ page }) => {
  const m = await demarrerSurModule(page, 'module1');
  // Headless Chromium must not wait on a real print dialog.
  await page.evaluate(() => {
    window.print = () => undefined;
  });
  await creerReparation(m, 'Client Impression Tsiba');
  await m.ligne('Client Impression Tsiba').getByRole('button', { name: 'Ouvrir' }).click();
  await m.boutonImprimerFiche.click();
  await expect(m.message).toContainText(/(Aperçu d'impression A4 envoyé vers l'imprimante\.|Fenêtre d'impression ouverte\.) \(Portrait \(A4 vertical\)\)/);
});

test.describe('phone layout at 360 px', () => {
  test.use({ viewport: { width: 360, height: 740 } });

  test('the tools sit in the "Outils" drawer, which each tool closes', async ({ page }) => {
    const m = await demarrerSurModule(page, 'module1');
    await creerReparation(m, 'Client Tiroir Samba');
    const outils = page.getByTestId('btn-outils-mobile');
    await expect(outils).toHaveText('Outils ▾');
    await expect(m.exporterCsv).toBeHidden();
    await outils.click();
    await expect(outils).toHaveText('Outils ▴');
    const { texte } = await m.telechargerCsv();
    await expect(outils).toHaveText('Outils ▾');
    await outils.click();
    await m.choisirCsv('retour.csv', texte);
    await expect(m.message).toContainText('1 ligne(s) importée(s) depuis le fichier CSV.');
    await expect(outils).toHaveText('Outils ▾');
    await expect(m.compte).toHaveText('2 éléments');
    // The back action closes the open drawer and stays on the list.
    await outils.click();
    await page.evaluate(() => window.dispatchEvent(new Event('talven-back')));
    await expect(outils).toHaveText('Outils ▾');
    await expect(m.liste).toBeVisible();
  });
});

/** n repair tickets in one CSV import: quicker than the form, same write path. */
async function importerReparations(m: PageModule, n: number, prefixe: string): Promise<void> {
  const lignes = Array.from({ length: n }, (_, i) => `${prefixe} ${String(i + 1).padStart(2, '0')};Samsung Galaxy A15;1;1000;0`);
  await m.choisirCsv('lot.csv', ['nom_client;modele_appareil;quantite;prix_unitaire;montant_verse', ...lignes].join('\r\n') + '\r\n');
  await expect(m.message).toContainText(`${n} ligne(s) importée(s) depuis le fichier CSV.`);
}

test.describe('A4 viewer', () => {
  test('17 records in portrait make two pages; totals and signature on the last one only', async ({ page }) => {
    const m = await demarrerSurModule(page, 'module1');
    await importerReparations(m, 17, 'Client Page');
    await page.getByTestId('orientation-liste-portrait').click();
    await page.getByTestId('apercu-module1').click();

    const vue = page.getByTestId('visualiseur-a4-interne');
    const feuille = page.getByTestId('apercu-feuille-a4');
    await expect(vue).toHaveAttribute('aria-label', /^Visualiseur PDF A4 : État — Fiches de réparation/);
    await expect(page.getByTestId('doc-page-ind')).toHaveText('Page 1 / 2');
    await expect(feuille.locator('tbody tr')).toHaveCount(16);
    await expect(feuille.locator('[data-ligne-totaux]')).toHaveCount(0);
    await expect(feuille).not.toContainText('Fait à');
    await expect(feuille).toContainText('A4 Portrait · Page 1 / 2');

    await page.getByTestId('doc-page-suiv').click();
    await expect(page.getByTestId('doc-page-ind')).toHaveText('Page 2 / 2');
    await expect(feuille.locator('tbody tr:not([data-ligne-totaux])')).toHaveCount(1);
    await expect(feuille.locator('[data-ligne-totaux]')).toContainText('TOTAL (17)');
    await expect(feuille).toContainText('Fait à Brazzaville, le ');
    await expect(feuille).toContainText('A4 Portrait · Page 2 / 2');

    // Switching to landscape is a new document: page 1 of 10-row pages, remembered for lists.
    await page.getByTestId('orientation-apercu-landscape').click();
    await expect(page.getByTestId('doc-page-ind')).toHaveText('Page 1 / 2');
    await expect(feuille.locator('tbody tr')).toHaveCount(10);
    await expect(page.getByTestId('orientation-liste-landscape')).toHaveAttribute('aria-checked', 'true');
  });

  test('5 records in landscape fit one page with the totals under the rows', async ({ page }) => {
    const m = await demarrerSurModule(page, 'module1');
    await importerReparations(m, 5, 'Client Paysage');
    await page.getByTestId('orientation-liste-landscape').click();
    await page.getByTestId('apercu-module1').click();
    const feuille = page.getByTestId('apercu-feuille-a4');
    await expect(page.getByTestId('doc-page-ind')).toHaveText('Page 1 / 1');
    await expect(page.getByTestId('doc-page-suiv')).toBeDisabled();
    await expect(feuille.locator('tbody tr').last()).toHaveAttribute('data-ligne-totaux', '');
    await expect(feuille.locator('[data-ligne-totaux]')).toContainText('TOTAL (5)');
    await expect(feuille).toContainText('A4 Paysage · Page 1 / 1');
  });

  test('Escape and the back action close only the viewer, over the detail and over the list', async ({ page }) => {
    const m = await demarrerSurModule(page, 'module1');
    await creerReparation(m, 'Client Retour Bouity');
    await m.ligne('Client Retour Bouity').getByRole('button', { name: 'Ouvrir' }).click();
    const vue = page.getByTestId('visualiseur-a4-interne');

    await page.getByTestId('apercu-fiche-module1').click();
    await expect(vue).toHaveAttribute('aria-label', 'Visualiseur PDF A4 : Fiche réparation');
    await page.keyboard.press('Escape');
    await expect(vue).toBeHidden();
    await expect(m.fiche).toBeVisible();

    await page.getByTestId('apercu-fiche-module1').click();
    await page.evaluate(() => window.dispatchEvent(new Event('talven-back')));
    await expect(vue).toBeHidden();
    await expect(m.fiche).toBeVisible();

    await page.evaluate(() => window.dispatchEvent(new Event('talven-back')));
    await expect(m.liste).toBeVisible();
    await page.getByTestId('apercu-module1').click();
    await page.getByTestId('doc-btn-retour').click();
    await expect(vue).toBeHidden();
    await expect(m.liste).toBeVisible();
  });

  test('the record viewer shares the WhatsApp recap and saves the PDF', async ({ page, context }) => {
    await context.route(/wa\.me|whatsapp\.com/, (r) => r.fulfill({ status: 200, body: '' }));
    const m = await demarrerSurModule(page, 'module1');
    await creerReparation(m, 'Client Partage Mouanda');
    await m.ligne('Client Partage Mouanda').getByRole('button', { name: 'Ouvrir' }).click();
    await page.getByTestId('apercu-fiche-module1').click();
    const [fenetre] = await Promise.all([context.waitForEvent('page'), page.getByTestId('apercu-partager').click()]);
    expect(new URL(fenetre.url()).searchParams.get('text')).toContain('- Nom du client : Client Partage Mouanda');
    await expect(page.getByTestId('barre-doc-inferieure')).toContainText('WhatsApp ouvert avec le récapitulatif de la fiche.');

    const [telechargement] = await Promise.all([page.waitForEvent('download'), page.getByTestId('apercu-telecharger-pdf').click()]);
    expect(telechargement.suggestedFilename()).toMatch(/^module1-portrait-\d+\.pdf$/);
    await expect(page.getByTestId('barre-doc-inferieure')).toContainText('téléchargé');
  });
});

interface Mot {
  texte: string;
  x0: number;
  x1: number;
  y: number;
}

/** The words of the first page with their boxes, as poppler reads them. */
function motsPdf(octets: Buffer): Mot[] {
  const fichier = join(mkdtempSync(join(tmpdir(), 'talven-pdf-')), 'doc.pdf');
  writeFileSync(fichier, octets);
  const html = execFileSync('pdftotext', ['-bbox', '-f', '1', '-l', '1', fichier, '-'], { encoding: 'utf8' });
  return [...html.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)<\/word>/g)].map((m) => ({
    texte: m[4],
    x0: Number(m[1]),
    y: Number(m[2]),
    x1: Number(m[3]),
  }));
}

/** Horizontal span of the header "Total réparation" and of the first row's "1 234 FCFA". */
function colonneTotal(mots: Mot[]) {
  const i = mots.findIndex((m, k) => m.texte === 'Total' && mots[k + 1]?.texte === 'réparation');
  const entete = [mots[i], mots[i + 1]];
  const j = mots.findIndex((m, k) => m.texte === '1' && mots[k + 1]?.texte === '234' && mots[k + 2]?.texte === 'FCFA');
  const valeur = [mots[j], mots[j + 2]];
  const etendue = (a: Mot[]) => ({ debut: Math.min(...a.map((m) => m.x0)), fin: Math.max(...a.map((m) => m.x1)) });
  return { entete: etendue(entete), valeur: etendue(valeur) };
}

const centre = (e: { debut: number; fin: number }) => (e.debut + e.fin) / 2;

async function pdfDuVisualiseur(page: Page): Promise<Buffer> {
  const [telechargement] = await Promise.all([page.waitForEvent('download'), page.getByTestId('apercu-telecharger-pdf').click()]);
  const chemin = await telechargement.path();
  const { readFileSync } = await import('node:fs');
  return readFileSync(chemin);
}

/** The style of the "Total réparation" cell of the first row in the page handed to the printer. */
async function styleImprime(page: Page): Promise<string> {
  await page.evaluate(() => {
    window.print = () => undefined;
  });
  // The frame of an earlier print may still be there: mark it so that only the new one is read.
  await page.evaluate(() => document.querySelectorAll('iframe').forEach((f) => f.setAttribute('data-lu', '')));
  await page.getByTestId('apercu-imprimer').click();
  return page.evaluate(async () => {
    for (let essai = 0; essai < 50; essai++) {
      const doc = document.querySelector<HTMLIFrameElement>('iframe:not([data-lu])')?.contentDocument;
      const entetes = doc ? [...doc.querySelectorAll('thead th')] : [];
      const k = entetes.findIndex((th) => th.textContent === 'Total réparation');
      const td = k >= 0 ? doc?.querySelector(`tbody tr td:nth-child(${k + 1})`) : null;
      if (td) return td.getAttribute('style') ?? '';
      await new Promise((r) => setTimeout(r, 50));
    }
    return 'introuvable';
  });
}

test('a total column aligned to the centre is centred alike in the list, the viewer, the PDF and the print page', async ({ page }) => {
  const m = await demarrerSurModule(page, 'module1');
  await m.choisirCsv('un.csv', 'nom_client;modele_appareil;quantite;prix_unitaire;montant_verse\r\nClient Centre Ngoma;Tecno Spark 20;1;1234;200\r\n');
  await expect(m.compte).toHaveText('1 élément');
  await page.getByTestId('orientation-liste-landscape').click();
  const celluleVue = () => {
    const feuille = page.getByTestId('apercu-feuille-a4');
    return feuille.locator('tbody tr').first().locator('td').nth(4);
  };

  // Before: money sits on the right everywhere.
  await page.getByTestId('apercu-module1').click();
  await expect(page.getByTestId('apercu-feuille-a4').locator('thead th').nth(4)).toHaveText('Total réparation');
  await expect(celluleVue()).toHaveCSS('text-align', 'right');
  const avant = colonneTotal(motsPdf(await pdfDuVisualiseur(page)));
  expect(Math.abs(avant.valeur.fin - avant.entete.fin)).toBeLessThan(2);
  expect(await styleImprime(page)).toContain('text-align:right');
  await page.getByTestId('fermer-apercu').click();

  await m.boutonAlignement.click();
  await m.liste.locator('thead th').filter({ hasText: 'Total réparation' }).getByRole('button').click();
  await page.getByTestId('align-h-center').click();
  await expect(m.boutonAlignement).toHaveText('Alignement (1)');
  await expect(m.lignes.first().locator('td').nth(5)).toHaveCSS('text-align', 'center');

  await page.getByTestId('apercu-module1').click();
  await expect(celluleVue()).toHaveCSS('text-align', 'center');
  const apres = colonneTotal(motsPdf(await pdfDuVisualiseur(page)));
  expect(Math.abs(centre(apres.valeur) - centre(apres.entete))).toBeLessThan(2);
  expect(apres.valeur.fin).toBeLessThan(avant.valeur.fin - 5);
  expect(await styleImprime(page)).toContain('text-align:center');
});
