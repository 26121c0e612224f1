// Record engine benchmarks in Debian's Chromium. Run by hand:
//   node bench/records/lancer.mjs [enregistrement] [verification] [pbkdf2]
// (all three when none is named).
// Prints save latency (p95 at 100 vs 100,000 journal entries), journal
// verification over 100,000 entries, and PBKDF2 WebCrypto vs library path.
import { loadavg } from 'node:os';
import { createServer } from 'vite';
import { chromium } from 'playwright-core';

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
    const pb = await page.evaluate(() => window.dureesPbkdf2(600_000, 5));
    console.log(`PBKDF2 600000: WebCrypto ${pb.webCrypto.ms.toFixed(0)} ms, library path ${pb.repli.ms.toFixed(0)} ms (ratio ${(pb.repli.ms / pb.webCrypto.ms).toFixed(2)}, goal ≤ 3), same digest: ${pb.webCrypto.empreinte === pb.repli.empreinte}`);
  }
  console.log(`machine load average: ${loadavg().map((x) => x.toFixed(2)).join(' ')}`);
} finally {
  await navigateur.close();
  await serveur.close();
}
