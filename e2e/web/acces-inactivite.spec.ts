import { expect, test } from '@playwright/test';

import { installerProprietaire } from '../pages/atelier';

const MINUTE = 60_000;

test('inactivity locks after 15 minutes at the next check, not before, and a key press restarts the count', async ({ page }) => {
  // Installed before the page loads so that the shell's timers run on the fake clock.
  await page.clock.install();
  await page.goto('/');
  await installerProprietaire(page, { pin: '123456' });

  await page.clock.fastForward(14 * MINUTE);
  await page.keyboard.press('Shift');
  await page.clock.fastForward(14 * MINUTE + 50_000);
  await expect(page.getByTestId('accueil')).toBeVisible();

  await page.clock.fastForward(25_000);
  await expect(page.getByTestId('ecran-connexion')).toBeVisible();
  await expect(page.getByText("Verrouillage automatique après 15 minutes d'inactivité.")).toBeVisible();
  expect(await page.evaluate(() => sessionStorage.getItem('talven-session-uid'))).toBeNull();
});

test('the manual lock keeps nothing in session storage and states its reason', async ({ page }) => {
  await installerProprietaire(page, { pin: '123456' });
  await page.getByTestId('bouton-verrouiller').click();
  await expect(page.getByText('Session verrouillée manuellement.')).toBeVisible();
  expect(await page.evaluate(() => sessionStorage.getItem('talven-session-uid'))).toBeNull();
  await page.reload();
  await expect(page.getByTestId('ecran-connexion')).toBeVisible();
});
