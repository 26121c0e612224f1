import { expect, test } from '@playwright/test';

import { installerProprietaire, ouvrirEcran } from '../pages/atelier';

// A 1 × 1 transparent PNG.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');

test('settings: identity and country, pictures, handwriting, samples, each journalled', async ({ page }) => {
  await installerProprietaire(page, { pin: '123456' });
  await ouvrirEcran(page, 'parametres');
  const ecran = page.getByTestId('ecran-parametres');
  const message = page.getByTestId('message-parametres');

  await page.getByTestId('param-nom-org').fill('Atelier Gombe');
  await page.getByLabel('Pays & devise').selectOption('CD');
  await expect(page.getByLabel('Mentions en-tête A4')).toHaveValue('République démocratique du Congo\nDevise : CDF (CDF)');
  await page.getByTestId('btn-sauver-structure').click();
  await expect(message).toContainText('Identité et préférences documentaires enregistrées.');

  await page.getByLabel('Apposer ma signature').check();
  await expect(message).toContainText('Identité et préférences documentaires enregistrées.');
  await ecran.locator('input[type=file]').nth(1).setInputFiles({ name: 'signature.png', mimeType: 'image/png', buffer: PNG });
  await expect(message).toContainText('Visuel importé et activé pour vos documents A4.');
  await expect(page.getByAltText('Signature')).toBeVisible();
  await page.getByRole('button', { name: 'Retour au manuscrit' }).click();
  await expect(message).toContainText('Retour au manuscrit activé');
  await expect(page.getByLabel('Apposer ma signature')).not.toBeChecked();
  await expect(page.getByAltText('Signature')).toBeVisible();

  await page.getByTestId('btn-generer-exemples').click();
  await expect(message).toContainText('15 exemples créés.');
  await page.getByTestId('btn-effacer-exemples').click();
  await expect(message).toContainText('15 exemples supprimés (vos fiches réelles sont préservées).');
  await message.getByRole('button', { name: 'Fermer' }).click();
  await expect(message).toHaveCount(0);

  // A reload keeps the stored profile.
  await page.reload();
  await expect(page.getByRole('heading', { name: 'Tableau de bord — Atelier Gombe' })).toBeVisible();
  await expect(page.getByText('République démocratique du Congo · CDF')).toBeVisible();

  await ouvrirEcran(page, 'journal');
  const actions = await page.getByTestId('ecran-journal').locator('tbody tr td:nth-child(3)').allTextContents();
  expect(actions).toEqual([
    'EFFACEMENT_EXEMPLES',
    'GENERATION_EXEMPLES',
    'MAJ_PARAMETRES',
    'MAJ_PARAMETRES',
    'MAJ_PARAMETRES',
    'MAJ_PARAMETRES',
    'INITIALISATION',
  ]);
  await page.getByTestId('btn-verifier-journal').click();
  await expect(page.getByTestId('resultat-journal')).toHaveText('Chaîne SHA-256 intacte (7 entrées).');
});

test('form display sliders apply at once and are remembered', async ({ page }) => {
  await installerProprietaire(page, { pin: '123456' });
  await ouvrirEcran(page, 'parametres');
  const hauteur = page.getByRole('slider').first();
  await hauteur.focus();
  for (let i = 0; i < 4; i++) await page.keyboard.press('ArrowRight');
  await expect(page.getByText('Hauteur (48 px)')).toBeVisible();
  expect(await page.evaluate(() => document.documentElement.style.getPropertyValue('--talven-field-height'))).toBe('48px');
  await page.reload();
  await ouvrirEcran(page, 'parametres');
  await expect(page.getByText('Hauteur (48 px)')).toBeVisible();
  await page.getByRole('button', { name: 'Rétablir les valeurs par défaut' }).click();
  await expect(page.getByText('Hauteur (44 px)')).toBeVisible();
  await expect(page.getByText('Écart libellé (8 px)')).toBeVisible();
});

/** A 2 × 2 BMP, 24 bits, red pixels. */
function bmp(): Buffer {
  const ligne = Buffer.from([0, 0, 255, 0, 0, 255, 0, 0]); // two BGR pixels and two bytes of padding
  const pixels = Buffer.concat([ligne, ligne]);
  const entete = Buffer.alloc(54);
  entete.write('BM', 0, 'ascii');
  entete.writeUInt32LE(54 + pixels.length, 2);
  entete.writeUInt32LE(54, 10);
  entete.writeUInt32LE(40, 14);
  entete.writeInt32LE(2, 18);
  entete.writeInt32LE(2, 22);
  entete.writeUInt16LE(1, 26);
  entete.writeUInt16LE(24, 28);
  entete.writeUInt32LE(pixels.length, 34);
  return Buffer.concat([entete, pixels]);
}

test('a WebP, GIF or BMP logo, signature or stamp is stored as PNG when chosen, so the PDF can show it', async ({ page }) => {
  await installerProprietaire(page, { pin: '123456' });
  await ouvrirEcran(page, 'parametres');
  const webp = await page.evaluate(async () => {
    const toile = document.createElement('canvas');
    toile.width = toile.height = 4;
    toile.getContext('2d')!.fillRect(0, 0, 4, 4);
    const blob = await new Promise<Blob>((r) => toile.toBlob((b) => r(b!), 'image/webp'));
    return Array.from(new Uint8Array(await blob.arrayBuffer()));
  });
  const cas = [
    { nom: 'logo.webp', type: 'image/webp', octets: Buffer.from(webp), visuel: 0 },
    { nom: 'signature.gif', type: 'image/gif', octets: Buffer.from('R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==', 'base64'), visuel: 1 },
    { nom: 'cachet.bmp', type: 'image/bmp', octets: bmp(), visuel: 2 },
  ];
  for (const c of cas) {
    const visuel = page.locator('#param-visuels .talven-visuel').nth(c.visuel);
    await visuel.locator('input[type="file"]').setInputFiles({ name: c.nom, mimeType: c.type, buffer: c.octets });
    await expect(visuel.locator('.talven-apercu-visuel img'), c.nom).toHaveAttribute('src', /^data:image\/png;base64,/);
  }
});

test('the receipt width and label size chosen in the settings are the ones the record offers', async ({ page }) => {
  await installerProprietaire(page, { pin: '123456' });
  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('charger-exemples-accueil')).toHaveCount(0, { timeout: 30_000 });
  await ouvrirEcran(page, 'parametres');
  await expect(page.getByTestId('reglage-largeur-ticket')).toHaveValue('80');
  await page.getByTestId('reglage-largeur-ticket').selectOption('58');
  await page.getByTestId('reglage-format-etiquette').selectOption('62x29');
  await expect(page.getByTestId('message-parametres')).toContainText('Format des tickets et étiquettes enregistré pour cet ordinateur.');

  await page.locator('nav.talven-barre-laterale [data-testid="nav-module1"]').click();
  await page.locator('[data-testid="liste-module1"] tbody tr .talven-col-actions button').first().click();
  await expect(page.getByTestId('btn-ticket-module1')).toHaveText('Ticket 58 mm');
  await page.getByTestId('btn-ticket-module1').click();
  await expect(page.getByTestId('apercu-ticket')).toContainText('Ticket de dépôt — Ticket 58 mm');
  await expect(page.locator('[data-testid="apercu-ticket"] [data-pret="oui"]')).toHaveCount(1);
  await expect(page.getByTestId('btn-imprimer-ticket')).toBeEnabled();
  await page.getByRole('button', { name: 'Fermer' }).click();
  await page.getByTestId('btn-etiquette-module1').click();
  await expect(page.getByTestId('apercu-ticket')).toContainText('Étiquette 62 × 29 mm');

  // Still so after a reload: the choice lives in this computer's storage.
  await page.reload();
  await expect(page.getByTestId('accueil')).toBeVisible();
  await ouvrirEcran(page, 'parametres');
  await expect(page.getByTestId('reglage-largeur-ticket')).toHaveValue('58');
  await expect(page.getByTestId('reglage-format-etiquette')).toHaveValue('62x29');
});
