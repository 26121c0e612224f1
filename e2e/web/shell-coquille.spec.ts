import { expect, test } from '@playwright/test';

import { deverrouillerVersAccueil, installerProprietaire, ouvrirEcran, verrouiller } from '../pages/atelier';
import { PageModule, demarrerSurModule } from '../pages/module';

const retour = (page: import('@playwright/test').Page) => page.evaluate(() => window.dispatchEvent(new Event('talven-back')));

test('a lock keeps training mode and the history; unlocking lands on the dashboard', async ({ page }) => {
  await installerProprietaire(page, { pin: '123456' });
  await ouvrirEcran(page, 'aide');
  const m = new PageModule(page, 'module1');
  await m.ouvrir();
  await m.nouveau();
  await m.saisir({ nom_client: 'Essai' });
  // Training from a form with input: no dialog to answer, the training list at once.
  await page.getByRole('button', { name: "S'entraîner sur ce formulaire" }).click();
  await expect(page.locator('.talven-banner-formation')).toBeVisible();
  await expect(page.getByTestId('modal-protection-nav')).toHaveCount(0);
  await expect(page.getByTestId('recherche-module1')).toBeVisible();

  await verrouiller(page);
  await deverrouillerVersAccueil(page, '123456');
  await expect(page.locator('.talven-banner-formation')).toBeVisible();
  await retour(page);
  await expect(page.getByTestId('ecran-aide')).toBeVisible();
  await m.ouvrir();
  await expect(page.locator('.talven-banner-formation')).toBeVisible();
});

test('choosing the module on screen brings it back to its list, through the guard when the form has input', async ({ page }) => {
  const m = await demarrerSurModule(page, 'module1');
  const sidebar = page.locator('nav.talven-barre-laterale');

  await m.nouveau();
  await sidebar.getByTestId('nav-module1').click();
  await expect(page.getByTestId('recherche-module1')).toBeVisible();
  await expect(m.formulaire).toHaveCount(0);

  await m.nouveau();
  await m.saisir({ nom_client: 'Didier' });
  await sidebar.getByTestId('nav-module1').click();
  await expect(page.getByTestId('modal-protection-nav')).toBeVisible();
  await page.getByRole('button', { name: 'Continuer la saisie' }).click();
  await expect(m.champ('nom_client')).toHaveValue('Didier');
  await sidebar.getByTestId('nav-module1').click();
  await page.getByRole('button', { name: 'Quitter sans enregistrer' }).click();
  await expect(page.getByTestId('recherche-module1')).toBeVisible();
  await expect(m.formulaire).toHaveCount(0);
});

test('the team screen keeps its invitation and Wi-Fi name across visits; typed input goes with a lock', async ({ page }) => {
  test.setTimeout(120_000);
  await installerProprietaire(page, { pin: '123456', pays: 'CD' });
  await ouvrirEcran(page, 'equipe');
  await page.getByLabel('Nom Wi-Fi').fill('Atelier 5G');
  await expect(page.getByLabel('N° WhatsApp')).toHaveValue('+243 ');
  await page.getByTestId('collab-nom').fill('Awa Diallo');
  await page.getByTestId('collab-id').fill('awa');
  await page.getByTestId('collab-mdp').fill('motdepasse');
  await page.getByTestId('collab-pin').fill('654321');
  await page.getByTestId('btn-creer-collab').click();
  await expect(page.getByTestId('message-equipe')).toContainText('Collaborateur créé', { timeout: 40_000 });
  const code = await page.getByTestId('code-invitation-genere').textContent();
  await page.getByTestId('collab-nom').fill('Brouillon en cours');

  await ouvrirEcran(page, 'aide');
  await ouvrirEcran(page, 'equipe');
  await expect(page.getByTestId('code-invitation-genere')).toHaveText(code ?? '');
  await expect(page.getByLabel('Nom Wi-Fi')).toHaveValue('Atelier 5G');
  await expect(page.getByTestId('collab-nom')).toHaveValue('Brouillon en cours');

  await verrouiller(page);
  await deverrouillerVersAccueil(page, '123456', 'proprietaire');
  await ouvrirEcran(page, 'equipe');
  await expect(page.getByTestId('collab-nom')).toHaveValue('');
  await expect(page.getByTestId('code-invitation-genere')).toHaveText(code ?? '');
});

test.describe('phone width', () => {
  test.use({ viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true });

  test('every header and context-bar button is at least 44 × 44 px', async ({ page }) => {
    await installerProprietaire(page, { pin: '123456' });
    await ouvrirEcran(page, 'apropos');
    await expect(page.getByTestId('barre-contextuelle-ecran')).toBeVisible();
    const tailles = await page
      .locator('.talven-entete button:visible, .talven-barre-contexte button:visible')
      .evaluateAll((boutons) => boutons.map((b) => ({ texte: b.textContent, ...b.getBoundingClientRect().toJSON() })));
    expect(tailles.length).toBeGreaterThanOrEqual(4);
    for (const t of tailles) {
      expect.soft(t.width, String(t.texte)).toBeGreaterThanOrEqual(44);
      expect.soft(t.height, String(t.texte)).toBeGreaterThanOrEqual(44);
    }
  });
});

test('the dashboard never offers samples before the counts are known', async ({ page }) => {
  await installerProprietaire(page, { pin: '123456' });
  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('15');
  // From now on every start and unlock must keep the button away, even for a frame.
  await page.evaluate(() => {
    const vu = { fois: 0 };
    (window as unknown as { __vu: typeof vu }).__vu = vu;
    new MutationObserver(() => {
      if (document.querySelector('[data-testid="charger-exemples-accueil"]')) vu.fois++;
    }).observe(document.body, { childList: true, subtree: true });
  });
  await verrouiller(page);
  await deverrouillerVersAccueil(page, '123456');
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('15');
  expect(await page.evaluate(() => (window as unknown as { __vu: { fois: number } }).__vu.fois)).toBe(0);
  // A reload with the session still open counts as well.
  await page.reload();
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('15');
});
