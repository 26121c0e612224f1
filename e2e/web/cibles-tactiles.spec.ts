// Below 640 px every button a finger may need is at least 44 × 44 px: every visible
// button of every screen at 360 px, the screen named on failure with the buttons
// that fall short.
import { expect, test, type Page } from '@playwright/test';

import { creerCollaborateur, installerProprietaire, navigation, ouvrirEcran, ouvrirModule } from '../pages/atelier';

test.use({ viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true });

/** Every visible button (and button-styled label) under 44 px in either direction. */
function tropPetits(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const visibles = [...document.querySelectorAll<HTMLElement>('button, label.talven-btn, [role="button"]')].filter((b) => {
      const r = b.getBoundingClientRect();
      const style = getComputedStyle(b);
      return r.width > 0 && r.height > 0 && style.visibility !== 'hidden' && style.display !== 'none';
    });
    return visibles
      .map((b) => ({ b, r: b.getBoundingClientRect() }))
      .filter(({ r }) => r.width < 43.5 || r.height < 43.5)
      .map(({ b, r }) => `${(b.getAttribute('data-testid') ?? b.getAttribute('aria-label') ?? b.textContent ?? '').trim().slice(0, 40)} (${Math.round(r.width)} × ${Math.round(r.height)})`);
  });
}

test('every visible button of every screen is at least 44 × 44 px at 360 px', async ({ page }) => {
  test.setTimeout(180_000);
  await installerProprietaire(page, { pin: '123456' });
  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toContainText('15');

  const ecrans: { nom: string; ouvrir: () => Promise<void> }[] = [
    { nom: 'tableau de bord', ouvrir: async () => undefined },
    ...['module1', 'module2', 'module3', 'module4', 'module5'].map((id) => ({
      nom: `liste ${id}`,
      ouvrir: async () => {
        await ouvrirModule(page, id);
        await expect(page.getByTestId('liste-' + id)).toBeVisible();
      },
    })),
    {
      nom: 'outils de la liste',
      ouvrir: async () => {
        await ouvrirModule(page, 'module1');
        await page.getByTestId('btn-outils-mobile').click();
        await expect(page.getByTestId('btn-outils-mobile')).toHaveText('Outils ▴');
      },
    },
    {
      nom: "actions d'une ligne",
      ouvrir: async () => {
        await page.getByTestId('btn-outils-mobile').click();
        await page.getByRole('button', { name: /^Actions pour / }).first().click();
        await expect(page.getByTestId('menu-actions-ligne-module1')).toBeVisible();
      },
    },
    {
      nom: 'visionneuse A4',
      ouvrir: async () => {
        await page.getByTestId('action-pdf-ligne-module1').click();
        await expect(page.getByTestId('apercu-feuille-a4')).toBeVisible();
      },
    },
    {
      nom: 'équipe',
      ouvrir: async () => {
        await page.getByTestId('fermer-apercu').click();
        await ouvrirEcran(page, 'equipe');
        await creerCollaborateur(page, { nom: 'Ravi Opé', identifiant: 'ravi', pin: '333333' });
      },
    },
    { nom: 'paramètres', ouvrir: () => ouvrirEcran(page, 'parametres') },
    { nom: 'journal', ouvrir: () => ouvrirEcran(page, 'journal') },
    { nom: 'formation', ouvrir: () => ouvrirEcran(page, 'formation') },
    { nom: 'aide', ouvrir: () => ouvrirEcran(page, 'aide') },
    { nom: 'à propos', ouvrir: () => ouvrirEcran(page, 'apropos') },
    {
      nom: 'formulaire et calendrier',
      ouvrir: async () => {
        await ouvrirModule(page, 'module1');
        await page.getByTestId('ajouter-module1').click();
        await page.getByTestId('calendrier-date_livraison').click();
        await expect(page.getByTestId('calendrier-popover-date_livraison')).toBeVisible();
      },
    },
    { nom: 'tiroir des modules', ouvrir: async () => void (await navigation(page)) },
  ];
  const fautes: Record<string, string[]> = {};
  for (const e of ecrans) {
    await test.step(e.nom, e.ouvrir, { timeout: 20_000 });
    const petits = await tropPetits(page);
    // Larger targets must not push the screen sideways.
    const largeur = await page.evaluate(() => document.documentElement.scrollWidth);
    if (largeur > 360) petits.push(`page large de ${largeur} px`);
    if (petits.length) fautes[e.nom] = petits;
  }
  expect(fautes).toEqual({});
});
