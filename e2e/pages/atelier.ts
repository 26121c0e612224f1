// Page model of the application shell: set-up, lock screen and navigation.
import { expect, type Locator, type Page } from '@playwright/test';

export interface OptionsProprietaire {
  identifiant?: string;
  pin?: string;
  /** Country code of the selector, e.g. "CD". */
  pays?: string;
  nomOrganisme?: string;
  villeSignature?: string;
  signataireNom?: string;
  signataireFonction?: string;
}

/** PBKDF2 at 600000 iterations takes about a second in Chromium. */
export const DELAI_DERIVATION = 20_000;

/** Opens the page on a fresh store and creates the owner; lands on the dashboard. */
export async function installerProprietaire(page: Page, o: OptionsProprietaire = {}): Promise<void> {
  if (!page.url().startsWith('http')) await page.goto('/');
  await expect(page.getByTestId('champ-identifiant')).toBeVisible();
  await page.getByTestId('champ-identifiant').fill(o.identifiant ?? 'proprietaire');
  await page.getByTestId('champ-pin').fill(o.pin ?? '123456');
  if (o.pays) await page.getByTestId('champ-pays').selectOption(o.pays);
  if (o.nomOrganisme !== undefined || o.villeSignature !== undefined || o.signataireNom !== undefined || o.signataireFonction !== undefined) {
    await page.getByRole('button', { name: 'Configurer ma structure' }).click();
    if (o.nomOrganisme !== undefined) await page.getByLabel('Nom de votre structure').fill(o.nomOrganisme);
    if (o.villeSignature !== undefined) await page.getByLabel('Ville de signature').fill(o.villeSignature);
    if (o.signataireNom !== undefined) await page.getByLabel('Nom complet du signataire').fill(o.signataireNom);
    if (o.signataireFonction !== undefined) await page.getByLabel('Fonction du signataire').fill(o.signataireFonction);
  }
  await page.getByTestId('bouton-creer-proprietaire').click();
  await expect(page.getByTestId('accueil')).toBeVisible({ timeout: DELAI_DERIVATION });
}

/** Types the PIN (and the account when given) on the lock screen and unlocks. */
export async function deverrouiller(page: Page, pin: string, identifiant?: string): Promise<void> {
  await expect(page.getByTestId('ecran-connexion')).toBeVisible();
  if (identifiant !== undefined) {
    const champ = page.getByTestId('login-identifiant');
    if ((await champ.evaluate((el) => el.tagName)) === 'SELECT') await champ.selectOption(identifiant);
    else await champ.fill(identifiant);
  }
  await page.getByTestId('login-pin').fill(pin);
  await page.getByTestId('bouton-deverrouiller').click();
}

/** Unlocks and waits for the dashboard. */
export async function deverrouillerVersAccueil(page: Page, pin: string, identifiant?: string): Promise<void> {
  await deverrouiller(page, pin, identifiant);
  await expect(page.getByTestId('accueil')).toBeVisible({ timeout: DELAI_DERIVATION });
}

export async function verrouiller(page: Page): Promise<void> {
  await page.getByTestId('bouton-verrouiller').click();
  await expect(page.getByTestId('ecran-connexion')).toBeVisible();
}

/** The navigation surface that is on screen: sidebar from 640 px, else the modules drawer. */
export async function navigation(page: Page): Promise<Locator> {
  const largeur = page.viewportSize()?.width ?? 1280;
  if (largeur >= 640) return page.locator('nav.talven-barre-laterale');
  await page.getByTestId('bouton-menu-mobile').click();
  return page.getByTestId('drawer-modules');
}

/** Opens a workspace screen the way a user would at the current width. */
export async function ouvrirEcran(page: Page, ecran: 'parametres' | 'equipe' | 'journal' | 'aide' | 'apropos' | 'formation'): Promise<void> {
  const largeur = page.viewportSize()?.width ?? 1280;
  if (ecran === 'parametres' && largeur >= 640) {
    await page.getByTestId('bouton-parametres').click();
    return;
  }
  const nav = await navigation(page);
  await nav.getByTestId(ecran === 'parametres' ? 'drawer-parametres' : 'nav-' + ecran).click();
}

export async function ouvrirModule(page: Page, moduleId: string): Promise<void> {
  const nav = await navigation(page);
  await nav.getByTestId('nav-' + moduleId).click();
}

/** Creates a collaborator from the Équipe screen (already open). */
export async function creerCollaborateur(
  page: Page,
  c: { nom: string; identifiant: string; motDePasse?: string; pin: string; role?: 'gestionnaire' | 'operateur' | 'lecteur' },
): Promise<void> {
  await page.getByTestId('collab-nom').fill(c.nom);
  await page.getByTestId('collab-id').fill(c.identifiant);
  await page.getByTestId('collab-mdp').fill(c.motDePasse ?? 'motdepasse');
  await page.getByTestId('collab-pin').fill(c.pin);
  await page.getByTestId('collab-role').selectOption(c.role ?? 'operateur');
  await page.getByTestId('btn-creer-collab').click();
  await expect(page.getByTestId('message-equipe')).toContainText('Collaborateur créé', { timeout: 2 * DELAI_DERIVATION });
}

/**
 * Records every text the progress bar `testId` shows from now on, however
 * briefly: a small store's bulk action may show it for one frame only.
 * Returns a function giving the texts seen so far.
 */
export async function suivreProgression(page: Page, testId: string): Promise<() => Promise<string[]>> {
  await page.evaluate((id) => {
    const vus: string[] = [];
    (window as unknown as Record<string, string[]>)['__progression_' + id] = vus;
    const relever = () => {
      const barre = document.querySelector(`[data-testid="${id}"]`);
      const texte = barre?.textContent ?? '';
      if (barre?.querySelector('progress') && texte && vus.at(-1) !== texte) vus.push(texte);
    };
    new MutationObserver(relever).observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });
  }, testId);
  return () => page.evaluate((id) => (window as unknown as Record<string, string[]>)['__progression_' + id], testId);
}
