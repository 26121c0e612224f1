import { expect, test } from '@playwright/test';

test('la page démarre hors ligne et propose l’initialisation', async ({ page }) => {
  await page.goto('/');
  await expect(page.getByTestId('ecran-assistant')).toBeVisible();
});
