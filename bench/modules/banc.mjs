// Module screen at 50 000 repair records, in Debian's Chromium:
// opening the module, keystroke to repaint in the search, a sort click and
// scrolling frame times, desktop (1280 px) and phone (360 px) layouts.
// Run: npx vite build -c bench/modules/vite.config.ts && node bench/modules/banc.mjs [n]
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const N = Number(process.argv[2] ?? 50000);
const DIST = '/tmp/banc-modules-dist';
const ICONES = fileURLToPath(new URL('../../icones', import.meta.url));
const ARGS = ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };

const serveur = createServer(async (req, res) => {
  const chemin = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const fichier = chemin.startsWith('/icones/') ? join(ICONES, chemin.slice(8)) : join(DIST, chemin === '/' ? 'index.html' : chemin);
  try {
    const corps = await readFile(fichier);
    res.writeHead(200, { 'Content-Type': TYPES[extname(fichier)] ?? 'application/octet-stream' });
    res.end(corps);
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));
const base = `http://127.0.0.1:${serveur.address().port}/`;

const stats = (t) => {
  const s = [...t].sort((a, b) => a - b);
  const q = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return { moyenne: +(s.reduce((a, b) => a + b, 0) / s.length).toFixed(1), mediane: +q(0.5).toFixed(1), p95: +q(0.95).toFixed(1), max: +s[s.length - 1].toFixed(1) };
};

const navigateur = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ARGS });
const contexte = await navigateur.newContext({ viewport: { width: 1280, height: 800 } });
const page = await contexte.newPage();
page.on('pageerror', (e) => console.error('erreur de page :', e.message));

// Seed once (same origin, same store), then open the module several times.
await page.goto(`${base}?n=${N}&monter=0`);
await page.waitForFunction(() => window.__banc !== undefined, null, { timeout: 300_000 });

const ouvertures = [];
for (let i = 0; i < 3; i++) {
  await page.goto(`${base}?n=${N}`);
  await page.waitForFunction(() => window.__banc?.pret, null, { timeout: 60_000 });
  ouvertures.push(await page.evaluate(() => window.__banc.ouvertMs));
}

// The same work without the screen: store read, default sort, searches.
const etapes = await page.evaluate(() => window.__etapes());

// Keystroke → first paint of the typed text, and → paint of the narrowed list.
await page.evaluate(() => {
  const saisie = document.querySelector('[data-testid^="recherche-"]');
  const compte = document.querySelector('.talven-module-compte');
  window.__frappes = [];
  let courante = null;
  saisie.addEventListener('keydown', () => {
    courante = { t0: performance.now(), avant: compte.textContent };
    window.__frappes.push(courante);
  }, true);
  // The frame that paints the typed character starts at this rAF; the list
  // itself follows later (deferred), measured by the count line below.
  saisie.addEventListener('input', () => {
    const c = courante;
    requestAnimationFrame(() => { c.saisie = performance.now() - c.t0; });
  });
  new MutationObserver(() => {
    const c = courante;
    if (c && c.liste === undefined && compte.textContent !== c.avant) {
      requestAnimationFrame(() => setTimeout(() => { c.liste = performance.now() - c.t0; }, 0));
    }
  }).observe(compte, { childList: true, characterData: true, subtree: true });
});
const recherche = page.locator('[data-testid^="recherche-"]');
await recherche.focus();
// Each keystroke narrows the list: "num-4", "num-49", ... down to one record.
for (const texte of 'num-49999'.split('')) {
  await page.keyboard.press(texte);
  await page.waitForFunction(() => {
    const c = window.__frappes.at(-1);
    return c.saisie !== undefined && (c.liste !== undefined || performance.now() - c.t0 > 3000);
  }, null, { timeout: 10_000 });
}
const frappes = await page.evaluate(() => window.__frappes);
const nbApres = await page.locator('.talven-module-compte').textContent();
await recherche.fill('');
await page.waitForTimeout(300);

// Sort clicks: a text column (French collation) and an amount column.
async function tri(libelle) {
  return page.evaluate((lib) => new Promise((ok) => {
    const th = [...document.querySelectorAll('thead th')].find((e) => e.textContent.startsWith(lib));
    const t0 = performance.now();
    const obs = new MutationObserver(() => {
      if (/\[(A-Z|Z-A)\]$/.test(th.textContent)) {
        obs.disconnect();
        requestAnimationFrame(() => setTimeout(() => ok(performance.now() - t0), 0));
      }
    });
    obs.observe(th, { childList: true, characterData: true, subtree: true });
    th.querySelector('button').click();
  }), libelle);
}
const tris = { nomClient: await tri('Nom du client'), totalReparation: await tri('Total réparation') };

// Scrolling: one step per frame, rAF-to-rAF intervals.
async function defilement(pas, images) {
  return page.evaluate(([pas, images]) => new Promise((ok) => {
    window.scrollTo(0, 0);
    const intervalles = [];
    let avant = 0;
    let n = 0;
    const image = (t) => {
      if (avant) intervalles.push(t - avant);
      avant = t;
      window.scrollBy(0, pas);
      if (++n < images) requestAnimationFrame(image);
      else ok({ intervalles, lignes: document.querySelectorAll('tbody tr:not(.talven-espaceur)').length });
    };
    requestAnimationFrame(image);
  }), [pas, images]);
}
// 150 px a frame is a brisk wheel or fling; 600 px a frame a very fast one.
const bureau = await defilement(150, 240);
const bureauRapide = await defilement(600, 240);

await page.setViewportSize({ width: 360, height: 740 });
await page.waitForTimeout(300);
const telephone = await defilement(150, 240);
const telephoneRapide = await defilement(600, 240);

const resultat = {
  fiches: N,
  ouvertureMs: ouvertures.map((x) => +x.toFixed(0)),
  etapesMs: Object.fromEntries(Object.entries(etapes).map(([k, v]) => [k, +v.toFixed(0)])),
  frappe: {
    saisieVersImageMs: stats(frappes.map((f) => f.saisie ?? NaN).filter(Number.isFinite)),
    saisieVersListeMs: stats(frappes.map((f) => f.liste ?? NaN).filter(Number.isFinite)),
    frappesMesurees: frappes.length,
    compteFinal: nbApres,
  },
  triMs: Object.fromEntries(Object.entries(tris).map(([k, v]) => [k, +v.toFixed(0)])),
  defilementBureau: { ...stats(bureau.intervalles), lignesMontees: bureau.lignes, imagesAuDelaDe17ms: bureau.intervalles.filter((x) => x > 17).length },
  defilementTelephone: { ...stats(telephone.intervalles), lignesMontees: telephone.lignes, imagesAuDelaDe17ms: telephone.intervalles.filter((x) => x > 17).length },
  defilementRapideBureau: { ...stats(bureauRapide.intervalles), imagesAuDelaDe17ms: bureauRapide.intervalles.filter((x) => x > 17).length },
  defilementRapideTelephone: { ...stats(telephoneRapide.intervalles), imagesAuDelaDe17ms: telephoneRapide.intervalles.filter((x) => x > 17).length },
  chargeMachine: (await import('node:os')).loadavg().map((x) => +x.toFixed(2)),
};
console.log(JSON.stringify(resultat, null, 2));
await navigateur.close();
serveur.close();
