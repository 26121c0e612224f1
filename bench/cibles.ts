// The two sides a page bench measures, behind one face: Debian's Chromium through
// Playwright, and the real window through WebKitWebDriver. Scripts are page-side
// text run the same way on both.
import type { Page } from '@playwright/test';

import type { AtelierBureau } from '../e2e/desktop/atelier';

export interface Cible {
  nom: string;
  executer<T>(script: string, args?: unknown[]): Promise<T>;
  /** `script` ends by calling its last argument with the result. */
  executerAsync<T>(script: string, args?: unknown[]): Promise<T>;
  taper(testId: string, touche: string): Promise<void>;
  /** A fresh page on the same data, at the lock screen. */
  redemarrer(): Promise<void>;
}

/** A fresh Chromium store with its owner, on the dashboard, at a computer's width. */
export async function proprietaireChromium(page: Page, pin: string): Promise<void> {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto('/');
  await page.getByTestId('champ-identifiant').fill('proprietaire');
  await page.getByTestId('champ-pin').fill(pin);
  await page.getByTestId('bouton-creer-proprietaire').click();
  await page.getByTestId('accueil').waitFor();
}

export function cibleChromium(page: Page): Cible {
  return {
    nom: 'Chromium',
    executer: <T,>(script: string, args: unknown[] = []) =>
      page.evaluate(([s, a]) => new Function(s as string).apply(null, a as unknown[]) as T, [script, args] as const),
    executerAsync: <T,>(script: string, args: unknown[] = []) =>
      page.evaluate(
        ([s, a]) => new Promise<T>((fini) => new Function(s as string).apply(null, [...(a as unknown[]), fini])),
        [script, args] as const,
      ),
    taper: (testId, touche) => page.getByTestId(testId).press(touche),
    redemarrer: async () => {
      // The tab's session would reopen the workspace without the lock.
      await page.evaluate(() => sessionStorage.clear());
      await page.reload();
      await page.getByTestId('login-pin').waitFor();
    },
  };
}

export function cibleFenetre(atelier: AtelierBureau): Cible {
  return {
    nom: 'Real window',
    executer: (script, args = []) => atelier.session.executer(script, args),
    executerAsync: (script, args = []) => atelier.session.executerAsync(script, args),
    taper: async (testId, touche) => atelier.session.saisir(await atelier.session.trouver(`[data-testid="${testId}"]`), touche),
    redemarrer: async () => {
      await atelier.redemarrer();
      await atelier.session.definirDelaiScripts(600_000);
      await atelier.attendreTestId('login-pin');
    },
  };
}
