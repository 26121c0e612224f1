// Closing the window must not lose what the page just wrote to local storage: WebKit
// keeps recent localStorage writes in a pending transaction for a moment.
import { expect, test } from '@playwright/test';
import { randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { setTimeout as pause } from 'node:timers/promises';

import { AtelierBureau, descendants } from './atelier';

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

// A machine shut down right after the window closed stops whatever is left at once:
// the executable must return only once its web view's helper processes are done, so
// that nothing of the page's storage is still being committed when it has exited.
test("l'exécutable ne rend la main qu'une fois ses processus auxiliaires finis : rien ne reste à tuer, la valeur survit", async () => {
  test.setTimeout(600_000);
  const vivant = (pid: number) => {
    try {
      return !readFileSync(`/proc/${pid}/stat`, 'utf8').includes(') Z ');
    } catch {
      return false;
    }
  };
  const ecrites: string[] = [];
  for (let tour = 0; tour < 10; tour++) {
    const application = atelier.pidApplication();
    expect(application, 'processus de l’application').not.toBeNull();
    const aides = descendants(application!);
    expect(aides.length, 'processus auxiliaires de la vue web').toBeGreaterThan(0);
    const valeur = randomBytes(8).toString('hex');
    await atelier.session.executer(
      `localStorage.setItem('talven-arret-' + arguments[0], arguments[1]); setTimeout(() => window.close(), 0);`,
      [tour, valeur],
    );
    ecrites.push(valeur);
    const fin = Date.now() + 30_000;
    while (vivant(application!) && Date.now() < fin) await pause(5);
    // As a shutdown would: everything left is stopped without warning.
    const restants = aides.filter(vivant);
    for (const pid of restants) process.kill(pid, 'SIGKILL');
    expect(restants, `processus restés après la sortie, tour ${tour + 1}`).toEqual([]);
    await atelier.session.fermer().catch(() => undefined);
    await atelier.ouvrir();
    const lues = await atelier.session.executer<(string | null)[]>(
      `return Array.from({ length: arguments[0] }, (_, i) => localStorage.getItem('talven-arret-' + i));`,
      [ecrites.length],
    );
    expect(lues, `après l'arrêt n° ${tour + 1}`).toEqual(ecrites);
  }
});
