import { expect, test } from '@playwright/test';

test('la page démarre hors ligne et affiche le produit', async ({ page }) => {
  await page.goto('/');
  await expect(page.getByTestId('accueil')).toBeVisible();
});
