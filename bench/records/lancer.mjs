// Record engine benchmarks in Debian's Chromium. Run by hand:
//   node bench/records/lancer.mjs [enregistrement] [verification] [pbkdf2]
// (all three when none is named).
// Prints save latency (p95 at 100 vs 100,000 journal entries), journal
// verification over 100,000 entries, and PBKDF2 WebCrypto vs library path;
// PBKDF2 is measured in the real desktop window too (WebKitGTK through
// WebKitWebDriver) when the executable is built (`make build`).
import { existsSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';
import { chromium } from 'playwright-core';
import { dansFenetre } from '../fenetre.mjs';

const RACINE = fileURLToPath(new URL('../..', import.meta.url));
const EXECUTABLE = join(RACINE, 'build', 'talven-atelier');
const ITERATIONS = 600_000;
const TOURS_PBKDF2 = 5;

const f = (x) => (x == null ? '—' : `${x.toFixed(0)} ms`);
function rapportPbkdf2(moteur, r) {
  if (r.erreur) return console.log(`PBKDF2 ${ITERATIONS}, ${moteur}: error ${r.erreur}`);
  const ratio = r.webCryptoMs ? r.repliMs / r.webCryptoMs : null;
  const verdict = ratio == null ? 'no WebCrypto to compare with' : `ratio ${ratio.toFixed(2)}, goal ≤ 3: ${ratio <= 3 ? 'met' : 'NOT met'}`;
  console.log(
    `PBKDF2 ${ITERATIONS}, ${moteur} (medians of ${TOURS_PBKDF2}): WebCrypto ${f(r.webCryptoMs)}, library path ${f(r.repliMs)} with workers made ahead (${verdict}); ` +
      `first cold call ${f(r.froidMs)}, warming 4 workers ${f(r.prechauffageMs)}; WebAssembly on the page's thread ${f(r.directMs)}; script library ${f(r.scriptMs)}; ` +
      `four at once ${f(r.quatreMs)}; build chosen on the page's thread: ${r.moteur}, in the workers: ${r.moteursWorkers.join(', ')}; same digest everywhere: ${r.memeEmpreinte}`,
  );
  if (!r.webCryptoMs) return;
  const ratios = r.tours.map((t) => t.repliMs / t.webCryptoMs);
  console.log(
    `PBKDF2 ${ITERATIONS}, ${moteur}, each round (library path / WebCrypto): ` +
      r.tours.map((t, i) => `${f(t.repliMs)} / ${f(t.webCryptoMs)} = ${ratios[i].toFixed(2)}`).join('; ') +
      ` (goal ≤ 3 in every round: ${ratios.every((x) => x <= 3) ? 'met' : 'NOT met'}, worst ${Math.max(...ratios).toFixed(2)})`,
  );
}

/** PBKDF2 in the desktop window, on the same bench page. */
async function pbkdf2DansFenetre(adresse) {
  const chargeur = await createServer({ configFile: false, root: RACINE, logLevel: 'error', server: { middlewareMode: true } });
  const webdriver = await chargeur.ssrLoadModule('/e2e/desktop/webdriver.ts');
  await chargeur.close();
  return dansFenetre(EXECUTABLE, adresse, webdriver, (executer) =>
    executer('return window.dureesPbkdf2(arguments[0], arguments[1]);', [ITERATIONS, TOURS_PBKDF2]),
  );
}

const demandes = process.argv.slice(2);
const lancer = (nom) => demandes.length === 0 || demandes.includes(nom);

const serveur = await createServer({ configFile: new URL('./vite.config.ts', import.meta.url).pathname });
await serveur.listen();
const adresse = serveur.resolvedUrls.local[0];
const navigateur = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
try {
  const page = await navigateur.newPage();
  page.setDefaultTimeout(0);
  page.on('pageerror', (e) => console.error('page :', e));
  await page.goto(adresse);
  await page.waitForFunction(() => document.title === 'pret');

  if (lancer('enregistrement')) {
    const [petit, grand] = await page.evaluate(() => window.latencesEnregistrement([100, 100_000], 30, 10));
    console.log(`Save p95: ${petit.p95.toFixed(2)} ms with 100 entries, ${grand.p95.toFixed(2)} ms with 100,000 (ratio ${(grand.p95 / petit.p95).toFixed(2)}, goal ≤ 1.5); p50 ${petit.p50.toFixed(2)} / ${grand.p50.toFixed(2)} ms`);
  }
  if (lancer('verification')) {
    const verif = await page.evaluate(() => window.dureeVerification(100_000));
    console.log(`verifierJournal over 100,000 entries: ${verif.ms.toFixed(0)} ms (goal ≤ 1000); raw primary-key read ${verif.lectureMs.toFixed(0)} ms, ratio ${(verif.ms / verif.lectureMs).toFixed(2)} (goal ≤ 1.3); result ${JSON.stringify(verif.resultat)}`);
  }
  if (lancer('pbkdf2')) {
    rapportPbkdf2('Chromium', await page.evaluate(([n, tours]) => window.dureesPbkdf2(n, tours), [ITERATIONS, TOURS_PBKDF2]));
    if (existsSync(EXECUTABLE)) rapportPbkdf2('WebKitGTK (desktop window)', await pbkdf2DansFenetre(adresse));
    else console.error(`Executable not found: ${EXECUTABLE} (run "make build"); desktop window not measured.`);
  }
  console.log(`machine load average: ${loadavg().map((x) => x.toFixed(2)).join(' ')}`);
} finally {
  await navigateur.close();
  await serveur.close();
}
