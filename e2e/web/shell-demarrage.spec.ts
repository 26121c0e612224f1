import { expect, test } from '@playwright/test';

import { DELAI_DERIVATION, deverrouiller, deverrouillerVersAccueil, installerProprietaire } from '../pages/atelier';

test('first start: set-up from step 1 opens the dashboard, a reload keeps the session, a new context asks for the PIN', async ({ page, browser, baseURL }) => {
  await page.goto('/');
  await expect(page.getByTestId('ecran-assistant')).toBeVisible();
  await expect(page.getByTestId('champ-identifiant')).toHaveValue('proprietaire');
  // Letters are dropped and a seventh digit is refused as typed.
  await page.getByTestId('champ-pin').pressSequentially('12a34567');
  await expect(page.getByTestId('champ-pin')).toHaveValue('123456');
  await page.getByTestId('champ-pin').fill('');
  await installerProprietaire(page, { identifiant: '  Patron ', pin: '246810' });
  await expect(page.getByRole('heading', { name: 'Tableau de bord — Mon Entreprise' })).toBeVisible();
  expect(await page.evaluate(() => localStorage.getItem('talven-assistant-draft-v1'))).toBeNull();
  const session = await page.evaluate(() => sessionStorage.getItem('talven-session-uid'));
  expect(session).toMatch(/^[0-9a-f-]{36}$/);

  await page.reload();
  await expect(page.getByTestId('accueil')).toBeVisible();

  // A new browser context is a new start of the application: same store, no session.
  const etat = await page.context().storageState({ indexedDB: true });
  const autre = await browser.newContext({ storageState: etat, baseURL });
  const p2 = await autre.newPage();
  await p2.goto('/');
  await expect(p2.getByTestId('ecran-connexion')).toBeVisible();
  await expect(p2.getByText('Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.')).toBeVisible();
  await expect(p2.getByTestId('login-identifiant')).toHaveValue('Patron');
  await deverrouiller(p2, '111111');
  await expect(p2.getByRole('alert')).toHaveText('Code PIN incorrect. Veuillez réessayer.', { timeout: DELAI_DERIVATION });
  await expect(p2.getByTestId('login-pin')).toHaveValue('');
  await deverrouillerVersAccueil(p2, '246810', ' PATRON ');
  await autre.close();
});

test('the set-up draft survives a reload without the PIN, and the chosen country reaches the profile', async ({ page }) => {
  await page.goto('/');
  await page.getByTestId('champ-pin').fill('135790');
  await page.getByTestId('champ-pays').selectOption('CD');
  await page.getByRole('button', { name: 'Configurer ma structure' }).click();
  await page.getByLabel('Nom de votre structure').fill('Atelier Kinois');
  await page.reload();
  await expect(page.getByLabel('Nom de votre structure')).toHaveValue('Atelier Kinois');
  await page.getByRole('button', { name: 'Précédent' }).click();
  await expect(page.getByTestId('champ-pin')).toHaveValue('');
  await expect(page.getByTestId('champ-pays')).toHaveValue('CD');
  await page.getByTestId('bouton-creer-proprietaire').click();
  await expect(page.getByRole('alert')).toHaveText('Le code PIN doit comporter exactement 6 chiffres.');
  await page.getByTestId('champ-identifiant').fill('   ');
  await page.getByTestId('bouton-creer-proprietaire').click();
  await expect(page.getByRole('alert')).toHaveText("L'identifiant Propriétaire est obligatoire.");
  await installerProprietaire(page, { identifiant: 'kin', pin: '135790' });
  await expect(page.getByRole('heading', { name: 'Tableau de bord — Atelier Kinois' })).toBeVisible();
  await expect(page.getByText('République démocratique du Congo · CDF · Session :')).toBeVisible();
});
