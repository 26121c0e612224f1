// Closing the window must not lose what the page just wrote to local storage: WebKit
// keeps recent localStorage writes in a pending transaction for a moment.
import { expect, test } from '@playwright/test';
import { randomBytes } from 'node:crypto';

import { AtelierBureau } from './atelier';

let atelier: AtelierBureau;

test.beforeAll(async () => {
  atelier = await AtelierBureau.demarrer();
});

test.afterAll(async () => {
  await atelier?.arreter();
});

test('une valeur écrite dans localStorage juste avant la fermeture survit, vingt fois de suite', async () => {
  test.setTimeout(600_000);
  const ecrites: string[] = [];
  for (let tour = 0; tour < 20; tour++) {
    const valeur = randomBytes(8).toString('hex');
    // Written, then the window closed in the same task (by the page on even rounds, by
    // WebDriver on odd ones): no pause for WebKit to commit.
    const parLaPage = tour % 2 === 0;
    await atelier.session.executer(
      `localStorage.setItem('talven-fermeture-' + arguments[0], arguments[1]);
       if (arguments[2]) setTimeout(() => window.close(), 0);`,
      [tour, valeur, parLaPage],
    );
    ecrites.push(valeur);
    if (parLaPage) {
      await atelier.session.fermer().catch(() => undefined);
      await atelier.ouvrir();
    } else {
      await atelier.redemarrer();
    }
    const lues = await atelier.session.executer<(string | null)[]>(
      `return Array.from({ length: arguments[0] }, (_, i) => localStorage.getItem('talven-fermeture-' + i));`,
      [ecrites.length],
    );
    expect(lues, `après la fermeture n° ${tour + 1}`).toEqual(ecrites);
  }
});
