// Click on "Ticket 80 mm" → the receipt's preview laid out and painted, ready to
// print, in the real window and in Chromium; the same for the device label.
// The clock starts at the click event's own time stamp and stops at the first
// frame painted once the preview says it is laid out.
// Run by hand: make build && npx playwright test -c bench/comptoir/playwright.config.ts
import { expect, test, type Page } from '@playwright/test';

import { AtelierBureau } from '../../e2e/desktop/atelier';
import { creerProprietaire } from '../../e2e/desktop/partage';
import { installerProprietaire } from '../../e2e/pages/atelier';

const TOURS = Number(process.env.BANC_TOURS ?? 15);
const BUT_MS = 150;

/** Runs in the page: one click on the button, the time until the preview is painted. */
const MESURER = `
  const bouton = document.querySelector('[data-testid="' + arguments[0] + '"]');
  const fini = arguments[arguments.length - 1];
  let debut = 0;
  const surClic = (e) => { debut = e.timeStamp; };
  window.addEventListener('click', surClic, { capture: true, once: true });
  const pret = () => document.querySelector('[data-testid="apercu-ticket"] [data-pret="oui"]');
  const observateur = new MutationObserver(() => {
    if (!pret()) return;
    observateur.disconnect();
    requestAnimationFrame(() => setTimeout(() => {
      const duree = performance.now() - debut;
      document.querySelector('[data-testid="apercu-ticket"] .talven-dialogue-actions button').click();
      setTimeout(() => fini(duree), 300);
    }, 0));
  });
  observateur.observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-pret'] });
  bouton.click();
`;

interface Cible {
  nom: string;
  executerAsync<T>(script: string, args?: unknown[]): Promise<T>;
}

const mediane = (v: number[]) => [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];

async function mesurer(cible: Cible): Promise<void> {
  for (const [bouton, quoi] of [
    ['btn-ticket-module1', 'receipt 80 mm'],
    ['btn-etiquette-module1', 'device label'],
  ]) {
    const durees: number[] = [];
    for (let i = 0; i < TOURS; i++) durees.push(await cible.executerAsync<number>(MESURER, [bouton]));
    const m = mediane(durees);
    const max = Math.max(...durees);
    console.log(
      `${cible.nom} — click → ${quoi} ready to print: median ${m.toFixed(0)} ms, max ${max.toFixed(0)} ms over ${TOURS} (goal ≤ ${BUT_MS} ms: ${max <= BUT_MS ? 'met' : m <= BUT_MS ? 'met on the median, not on every click' : 'NOT met'})`,
    );
  }
}

test('window', async () => {
  test.skip(process.env.BANC_PROJET === 'chromium');
  const atelier = await AtelierBureau.demarrer();
  try {
    await creerProprietaire(atelier);
    await atelier.cliquerTestId('charger-exemples-accueil');
    await atelier.attendre(`!document.querySelector('[data-testid="charger-exemples-accueil"]')`);
    await atelier.cliquerTexte('nav.talven-barre-laterale [data-testid="nav-module1"]', '');
    await atelier.attendre(`document.querySelector('[data-testid="liste-module1"] tbody tr .talven-col-actions button')`);
    await atelier.session.executer(`document.querySelector('[data-testid="liste-module1"] tbody tr .talven-col-actions button').click();`);
    await atelier.attendreTestId('btn-ticket-module1');
    await mesurer({ nom: 'window', executerAsync: (s, a) => atelier.session.executerAsync(s, a) });
  } finally {
    await atelier.arreter();
  }
});

test('chromium', async ({ page }: { page: Page }) => {
  test.skip(process.env.BANC_PROJET === 'fenetre');
  await installerProprietaire(page);
  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('charger-exemples-accueil')).toHaveCount(0, { timeout: 30_000 });
  await page.locator('nav.talven-barre-laterale [data-testid="nav-module1"]').click();
  await page.locator('[data-testid="liste-module1"] tbody tr .talven-col-actions button').first().click();
  await expect(page.getByTestId('btn-ticket-module1')).toBeVisible();
  await mesurer({
    nom: 'chromium',
    executerAsync: (script, args = []) =>
      page.evaluate(([s, a]) => new Promise((fini) => new Function(s).call(null, ...(a as unknown[]), fini)), [script, args] as const) as never,
  });
});
