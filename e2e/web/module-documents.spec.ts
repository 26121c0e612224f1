import { expect, test } from '@playwright/test';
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
