import { expect, test, type Page } from '@playwright/test';

import {
  DELAI_DERIVATION,
  creerCollaborateur,
  deverrouiller,
  deverrouillerVersAccueil,
  installerProprietaire,
  ouvrirEcran,
  verrouiller,
} from '../pages/atelier';

const theme = (page: Page) => page.evaluate(() => document.documentElement.getAttribute('data-theme'));

test('collaborators: validation, revocation refused at the lock screen, rights per role, theme per account', async ({ page }) => {
  test.setTimeout(180_000);
  await installerProprietaire(page, { identifiant: 'Patron', pin: '123456' });
  await page.getByTestId('bouton-theme').click();
  expect(await theme(page)).toBe('sombre');

  await ouvrirEcran(page, 'equipe');
  await expect(page.getByTestId('ecran-equipe')).toBeVisible();
  await expect(page.getByLabel('N° WhatsApp')).toHaveValue('+242 ');
  await page.getByTestId('collab-nom').fill('Ravi');
  await page.getByTestId('collab-id').fill('ravi');
  await page.getByTestId('collab-mdp').fill('12345');
  await page.getByTestId('collab-pin').fill('333333');
  await page.getByTestId('btn-creer-collab').click();
  await expect(page.getByTestId('message-equipe')).toHaveText(
    /Saisissez le nom complet, l'identifiant, un mot de passe initial \(6 caractères min\.\) et un PIN initial à 6 chiffres\./,
  );
  await creerCollaborateur(page, { nom: 'Ravi Opé', identifiant: '  RAVI ', pin: '333333', role: 'operateur' });
  const code = await page.getByTestId('code-invitation-genere').textContent();
  expect(code).toMatch(/^\d{6}$/);
  await expect(page.getByTestId('message-equipe')).toContainText(`Invitation ${code} valable 15 minutes prête.`);
  await expect(page.getByTestId('lien-invitation-genere')).toHaveText(new RegExp(`/rejoindre-equipe\\?invite=${code}$`));
  await expect(page.getByTestId('collab-id')).toHaveValue('');

  await creerCollaborateur(page, { nom: 'Doublon', identifiant: 'patron', pin: '999999' }).catch(() => undefined);
  await expect(page.getByTestId('message-equipe')).toContainText('Cet identifiant existe déjà sur cet appareil.');

  const ligneRavi = page.locator('tr[data-identifiant="ravi"]');
  await expect(ligneRavi).toContainText('À personnaliser');
  await ligneRavi.getByRole('button', { name: 'Révoquer' }).click();
  await expect(page.getByTestId('message-equipe')).toContainText('Accès de ravi révoqué immédiatement.');
  await expect(ligneRavi).toContainText('Révoqué');
  await expect(page.locator('tr[data-identifiant="Patron"]')).toContainText('Maître');

  await page.getByTestId('input-rejoindre-code').fill(` ${code} `);
  await page.getByTestId('btn-valider-code').click();
  await expect(page.getByTestId('message-equipe')).toContainText(`Invitation ${code} vérifiée et validée pour Ravi Opé (ravi).`);

  // Only the owner is active now: the account field is a text field.
  await verrouiller(page);
  await deverrouiller(page, '333333', 'ravi');
  await expect(page.getByRole('alert')).toHaveText('Ce compte a été révoqué par le Propriétaire.');
  await deverrouiller(page, '333333', 'inconnu');
  await expect(page.getByRole('alert')).toHaveText('Identifiant introuvable sur cet appareil.');
  await deverrouillerVersAccueil(page, '123456', 'patron');
  expect(await theme(page)).toBe('sombre');

  await ouvrirEcran(page, 'equipe');
  await creerCollaborateur(page, { nom: 'Léa Lectrice', identifiant: 'lea', pin: '111111', role: 'lecteur' });
  await creerCollaborateur(page, { nom: 'Gil Gestion', identifiant: 'gil', pin: '222222', role: 'gestionnaire' });

  await verrouiller(page);
  await expect(page.getByTestId('login-identifiant')).toHaveJSProperty('tagName', 'SELECT');
  // Accounts come in store order (by random id): compare as a set. The revoked one is absent.
  await expect(page.getByTestId('login-identifiant').locator('option')).toHaveCount(3);
  const choix = await page.getByTestId('login-identifiant').locator('option').allTextContents();
  expect(choix.sort()).toEqual(['Gil Gestion (gil)', 'Léa Lectrice (lea)', 'Patron (Patron)']);

  // The reader: no settings, team or journal anywhere, no sample button.
  await deverrouillerVersAccueil(page, '111111', 'lea');
  expect(await theme(page)).toBe('sombre');
  await expect(page.getByText('Léa Lectrice')).toBeVisible();
  await expect(page.getByTestId('bouton-parametres')).toHaveCount(0);
  const barre = page.locator('nav.talven-barre-laterale');
  await expect(barre.getByTestId('nav-equipe')).toHaveCount(0);
  await expect(barre.getByTestId('nav-journal')).toHaveCount(0);
  await expect(barre.getByTestId('nav-aide')).toBeVisible();
  await expect(page.getByTestId('charger-exemples-accueil')).toHaveCount(0);
  await page.getByTestId('bouton-theme').click();
  expect(await theme(page)).toBe('clair');

  // The manager sees the journal but neither the team nor the settings.
  await verrouiller(page);
  expect(await theme(page)).toBe('clair');
  await deverrouillerVersAccueil(page, '222222', 'gil');
  await expect(page.getByTestId('bouton-parametres')).toHaveCount(0);
  await expect(barre.getByTestId('nav-equipe')).toHaveCount(0);
  await barre.getByTestId('nav-journal').click();
  await expect(page.getByTestId('ecran-journal')).toBeVisible();

  // Each account finds its own theme.
  await verrouiller(page);
  await deverrouillerVersAccueil(page, '123456', 'Patron');
  expect(await theme(page)).toBe('sombre');
  await verrouiller(page);
  await deverrouillerVersAccueil(page, '111111', 'lea');
  expect(await theme(page)).toBe('clair');
});

test('a reload whose session names no account asks for the PIN, with the dots status', async ({ page }) => {
  await installerProprietaire(page, { pin: '123456' });
  // Stale session id: the account no longer exists in this store.
  await page.evaluate(() => sessionStorage.setItem('talven-session-uid', 'compte-disparu'));
  await page.reload();
  await expect(page.getByTestId('ecran-connexion')).toBeVisible();
  await expect(page.getByTestId('login-pin')).toBeFocused();
  await page.getByTestId('login-pin').fill('12');
  await expect(page.getByText('2 / 6 chiffres saisis')).toBeVisible();
  await page.getByTestId('login-pin').fill('123456');
  await expect(page.getByText('PIN complet — prêt à déverrouiller')).toBeVisible();
  await page.getByTestId('bouton-deverrouiller').click();
  await expect(page.getByTestId('accueil')).toBeVisible({ timeout: DELAI_DERIVATION });
});

test('the Équipe screen keeps the code being checked and its message line across visits', async ({ page }) => {
  await installerProprietaire(page, { pin: '123456' });
  await ouvrirEcran(page, 'equipe');
  await page.getByTestId('input-rejoindre-code').fill('000000');
  await page.getByTestId('btn-valider-code').click();
  const message = "Aucun code d'invitation correspondant trouvé sur cet appareil maître.";
  await expect(page.getByTestId('message-equipe')).toContainText(message);
  await page.getByTestId('input-rejoindre-code').fill('12345');
  await ouvrirEcran(page, 'parametres');
  await ouvrirEcran(page, 'equipe');
  await expect(page.getByTestId('input-rejoindre-code')).toHaveValue('12345');
  await expect(page.getByTestId('message-equipe')).toContainText(message);
});
