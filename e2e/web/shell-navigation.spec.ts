import { expect, test } from '@playwright/test';

import { installerProprietaire, ouvrirEcran } from '../pages/atelier';

test('samples from the dashboard are counted, then the journal verifies intact', async ({ page }) => {
  await installerProprietaire(page, { pin: '123456' });
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('0');
  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('15');
  await expect(page.getByTestId('charger-exemples-accueil')).toHaveCount(0);

  await ouvrirEcran(page, 'journal');
  await expect(page.getByTestId('ecran-journal')).toBeVisible();
  const lignes = page.getByTestId('ecran-journal').locator('tbody tr');
  await expect(lignes).toHaveCount(2);
  await expect(lignes.nth(0)).toContainText('GENERATION_EXEMPLES');
  await expect(lignes.nth(1)).toContainText('INITIALISATION');
  await expect(lignes.nth(1)).toContainText('appareil_maitre');
  await expect(lignes.nth(0).locator('td').nth(0)).toHaveText(/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/);
  await expect(lignes.nth(0).locator('td').nth(4)).toHaveText(/^[0-9a-f]{12}$/);
  await page.getByTestId('btn-verifier-journal').click();
  await expect(page.getByTestId('resultat-journal')).toHaveText('Chaîne SHA-256 intacte (2 entrées).');
});

test('history and back: help opens training and back returns to help, then to the dashboard', async ({ page }) => {
  await installerProprietaire(page, { pin: '123456' });
  await page.getByRole('button', { name: 'Guide interactif' }).click();
  await expect(page.getByTestId('ecran-aide')).toBeVisible();
  await page.getByRole('tab', { name: 'Réparations' }).click();
  await expect(page.getByText('Module : ')).toBeVisible();
  await page.getByRole('button', { name: 'Ouvrir la Formation' }).click();
  await expect(page.getByTestId('ecran-formation')).toBeVisible();
  await page.evaluate(() => window.dispatchEvent(new Event('talven-back')));
  await expect(page.getByTestId('ecran-aide')).toBeVisible();
  await page.evaluate(() => window.dispatchEvent(new Event('talven-back')));
  await expect(page.getByTestId('accueil')).toBeVisible();
  // Back on the dashboard with an empty history does nothing.
  await page.evaluate(() => window.dispatchEvent(new Event('talven-back')));
  await expect(page.getByTestId('accueil')).toBeVisible();
});

test.describe('phone width', () => {
  test.use({ viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true });

  test('the bottom bar shows on the dashboard and hides on secondary screens, where the context bar leads back', async ({ page }) => {
    await installerProprietaire(page, { pin: '123456' });
    const barre = page.getByTestId('barre-navigation-bas');
    await expect(barre).toBeVisible();
    await expect(barre.locator('button')).toHaveCount(4);
    await expect(page.getByTestId('bouton-theme')).toBeHidden();
    await expect(page.getByTestId('bouton-parametres')).toBeHidden();

    await page.getByTestId('btn-nav-plus').click();
    await page.getByTestId('drawer-plus').getByTestId('nav-apropos').click();
    await expect(page.getByTestId('ecran-apropos')).toBeVisible();
    await expect(barre).toHaveCount(0);
    await expect(page.getByTestId('barre-contextuelle-ecran')).toContainText('À propos');
    await page.getByTestId('btn-retour-contextuel').click();
    await expect(page.getByTestId('accueil')).toBeVisible();
    await expect(barre).toBeVisible();

    await ouvrirEcran(page, 'parametres');
    await expect(page.getByTestId('ecran-parametres')).toBeVisible();
    await expect(barre).toHaveCount(0);
    await expect(page.getByText('Hauteur (40 dp)')).toBeVisible();
    await page.getByTestId('btn-accueil-contextuel').click();
    await expect(page.getByTestId('accueil')).toBeVisible();

    await page.getByTestId('nav-module1').first().click();
    await expect(barre).toBeVisible();
    await expect(barre.getByTestId('nav-module1')).toHaveClass(/actif/);
    // A text field with focus raises the phone keyboard: the bar steps aside until it loses focus.
    await page.getByRole('searchbox').or(page.getByLabel('Rechercher')).first().focus();
    await expect(barre).toBeHidden();
    await page.getByRole('heading').first().click();
    await expect(barre).toBeVisible();
  });
});

test('leaving a record form with unsaved input asks first; "Continuer la saisie" keeps it, "Quitter sans enregistrer" leaves', async ({ page }) => {
  await installerProprietaire(page, { pin: '123456' });
  const barre = page.locator('nav.talven-barre-laterale');
  await barre.getByTestId('nav-module1').click();
  await page.getByRole('button', { name: /^Ajouter / }).click();
  const champ = page.getByLabel('Nom du client', { exact: false }).first();
  await champ.fill('Client pressé');
  await barre.getByTestId('nav-module2').click();
  const garde = page.getByTestId('modal-protection-nav');
  await expect(garde).toBeVisible();
  await expect(garde).toContainText('Modifications non enregistrées');
  await garde.getByRole('button', { name: 'Continuer la saisie' }).click();
  await expect(garde).toHaveCount(0);
  await expect(champ).toHaveValue('Client pressé');
  // Back while the dialog is open closes only the dialog.
  await barre.getByTestId('nav-accueil').click();
  await expect(garde).toBeVisible();
  await page.evaluate(() => window.dispatchEvent(new Event('talven-back')));
  await expect(garde).toHaveCount(0);
  await expect(champ).toHaveValue('Client pressé');
  await barre.getByTestId('nav-module2').click();
  await garde.getByRole('button', { name: 'Quitter sans enregistrer' }).click();
  await expect(barre.getByTestId('nav-module2')).toHaveClass(/actif/);
});
