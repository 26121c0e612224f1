// A bench page in the real desktop window: the built executable on a private
// Xvfb, driven through WebKitWebDriver (the desktop tests' client, passed in).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as pause } from 'node:timers/promises';

/**
 * Opens `adresse` in the window, waits for the page's title "pret", then hands
 * `mesurer` a function that runs a script body in the page and returns what
 * its promise gives.
 */
export async function dansFenetre(executable, adresse, { demarrerXvfb, PiloteWebKit, arreterProcessus }, mesurer) {
  const dossier = mkdtempSync(join(tmpdir(), 'talven-banc-'));
  const { affichage, processus: xvfb } = await demarrerXvfb();
  let pilote;
  try {
    const env = { ...process.env, DISPLAY: affichage, LOCALAPPDATA: dossier, USERPROFILE: dossier, NO_AT_BRIDGE: '1' };
    delete env.WAYLAND_DISPLAY;
    pilote = await PiloteWebKit.demarrer(env);
    const session = await pilote.ouvrirSession(executable, ['--automation']);
    await session.definirDelaiScripts(1_800_000);
    await pilote.requete('POST', `/session/${session.id}/url`, { url: adresse });
    while ((await session.titre()) !== 'pret') await pause(100);
    // A WebDriver call gives up after 90 s: start each measure, then ask for its result.
    const resultat = await mesurer(async (corps, args) => {
      await session.executer(
        `window.__resultat = undefined;
         Promise.resolve(new Function(arguments[0])(...arguments[1])).then(
           (r) => { window.__resultat = r; }, (e) => { window.__resultat = { erreur: String(e) }; });`,
        [corps, args],
      );
      for (;;) {
        await pause(2000);
        const r = await session.executer('return window.__resultat ?? null;');
        if (r) return r;
      }
    });
    await session.fermer();
    return resultat;
  } finally {
    await pilote?.arreter();
    await arreterProcessus(xvfb);
    rmSync(dossier, { recursive: true, force: true });
  }
}
