// Document benchmarks, in the real desktop window (WebKitGTK through WebKitWebDriver,
// the built executable on a private Xvfb) and in Debian's Chromium:
//   - list PDF of 300 rows (goal ≤ 1 s) and 2000 rows (goal ≤ 3 s), engine already loaded;
//   - the longest main-thread task while the 2000-row PDF is made and saved (goal ≤ 50 ms);
//   - CSV export and import of 10,000 records (reading alone, and the real writes);
//   - CSV import of 10,000 lines into a module of 50,000 records followed by a
//     kept copy, as with the module screen open (goal ≤ 5 s, memory ≤ 300 MB);
//   - the initial page bundle, raw and gzip, with no PDF engine in it.
// Run after `make build`: npm run bench:documents
// BANC_DIST_AVANT=<dist folder> adds the bundle of an earlier build for comparison.
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { build, createServer, preview } from 'vite';
import { chromium } from 'playwright-core';
import { dansFenetre } from '../fenetre.mjs';

const RACINE = fileURLToPath(new URL('../..', import.meta.url));
const CONFIG = fileURLToPath(new URL('./vite.config.ts', import.meta.url));
const EXECUTABLE = process.env.TALVEN_EXECUTABLE ?? join(RACINE, 'build', 'talven-atelier');
const TOURS = 3;
const N_CSV = Number(process.env.BANC_CSV_LIGNES ?? 10_000);
const N_EXISTANTES = Number(process.env.BANC_FICHES ?? 50_000);
// The line-by-line path for comparison, on fewer lines: 10,000 would take many minutes.
const N_CSV_LIGNE_PAR_LIGNE = Number(process.env.BANC_CSV_LIGNES_ANCIEN ?? 1_000);
// BANC_SEUL=csv skips the PDFs (a quick run of the import alone).
const SEUL_CSV = process.env.BANC_SEUL === 'csv';

// ---- initial bundle -------------------------------------------------------
/** Files index.html loads before anything runs; a PDF engine among them is reported. */
function paquetInitial(dist) {
  const html = readFileSync(join(dist, 'index.html'), 'utf8');
  const fichiers = [...html.matchAll(/(?:src|href)="\.?\/?(assets\/[^"]+\.(?:js|css))"/g)].map((m) => m[1]);
  let brut = 0;
  let gzip = 0;
  let moteurPdf = false;
  for (const f of new Set(fichiers)) {
    const octets = readFileSync(join(dist, f));
    brut += octets.length;
    gzip += gzipSync(octets, { level: 9 }).length;
    // pdfkit's stream filter and the embedded Roboto data are in the engine only.
    if (octets.includes('FlateDecode') || octets.includes('Roboto-MediumItalic.ttf')) moteurPdf = true;
  }
  const total = readdirSync(join(dist, 'assets')).reduce((s, f) => s + statSync(join(dist, 'assets', f)).size, 0);
  return { fichiers: [...new Set(fichiers)], brut, gzip, moteurPdf, totalAssets: total };
}

// ---- the page in each engine ----------------------------------------------
async function mesurer(executer) {
  const pdf = SEUL_CSV ? {} : await executer('return window.bancDocuments.mesurerPdf(arguments[0]);', [TOURS]);
  const csv = await executer('return window.bancDocuments.mesurerCsv(arguments[0]);', [N_CSV]);
  const module = await executer('return window.bancDocuments.mesurerCsvDansModule(arguments[0], arguments[1]);', [N_EXISTANTES, N_CSV]);
  const ancien = await executer('return window.bancDocuments.mesurerCsvDansModule(arguments[0], arguments[1], true);', [N_EXISTANTES, N_CSV_LIGNE_PAR_LIGNE]);
  return { pdf, csv, module, ancien };
}

async function dansChromium(adresse, argsChromium) {
  const navigateur = await chromium.launch({ executablePath: '/usr/bin/chromium', args: argsChromium });
  try {
    const page = await navigateur.newPage();
    page.setDefaultTimeout(0);
    page.on('pageerror', (e) => console.error('page :', e));
    await page.goto(adresse);
    await page.waitForFunction(() => document.title === 'pret');
    // eslint-disable-next-line no-new-func
    return await mesurer((corps, args) => page.evaluate(([c, a]) => new Function(c)(...a), [corps, args]));
  } finally {
    await navigateur.close();
  }
}

// ---- table ----------------------------------------------------------------
const ms = (x) => `${x.toFixed(0)} ms`;
const ko = (x) => `${(x / 1024).toFixed(0)} KiB`;
const verdict = (valeur, but) => (valeur <= but ? 'met' : 'NOT met');

function ligne(cols, largeurs) {
  return cols.map((c, i) => String(c).padEnd(largeurs[i])).join('  ');
}

// The desktop tests' WebDriver client and the end-to-end Chromium switches, loaded through Vite (TypeScript).
const chargeur = await createServer({ configFile: false, root: RACINE, logLevel: 'error', server: { middlewareMode: true } });
const webdriver = await chargeur.ssrLoadModule('/e2e/desktop/webdriver.ts');
const { CHROMIUM_ARGS } = await chargeur.ssrLoadModule('/playwright.config.ts');
await chargeur.close();

await build({ configFile: CONFIG, logLevel: 'warn' });
const serveur = await preview({ configFile: CONFIG, logLevel: 'warn', preview: { host: '127.0.0.1', port: 5179, strictPort: false } });
const adresse = serveur.resolvedUrls.local[0];
let moteurs;
try {
  const fenetre = existsSync(EXECUTABLE) ? await dansFenetre(EXECUTABLE, adresse, webdriver, mesurer) : null;
  if (!fenetre) console.error(`Exécutable introuvable : ${EXECUTABLE} (lancez « make build »); fenêtre de bureau non mesurée.`);
  moteurs = { 'WebKitGTK (desktop window)': fenetre, Chromium: await dansChromium(adresse, CHROMIUM_ARGS) };
} finally {
  await new Promise((ok) => serveur.httpServer.close(ok));
}

const largeurs = [44, 28, 28, 10];
console.log(ligne(['Measure', ...Object.keys(moteurs), 'Goal'], largeurs));
const mesures = [
  ['First list PDF, 300 rows (engine load)', (r) => ms(r.pdf.premier300Ms), null],
  ['List PDF, 300 rows (median)', (r) => `${ms(r.pdf.liste300Ms)} ${verdict(r.pdf.liste300Ms, 1000)}`, '≤ 1000 ms'],
  ['List PDF, 2000 rows (median)', (r) => `${ms(r.pdf.liste2000Ms)} ${verdict(r.pdf.liste2000Ms, 3000)}`, '≤ 3000 ms'],
  ['Longest main-thread task, 2000-row PDF', (r) => `${ms(r.pdf.plusLongueTache2000Ms)} ${verdict(r.pdf.plusLongueTache2000Ms, 50)}`, '≤ 50 ms'],
  ['  of which model building (main thread)', (r) => ms(r.pdf.modele2000Ms), null],
  ['  of which the save, in pieces (elapsed)', (r) => ms(r.pdf.base64_2000Ms), null],
  ['2000-row PDF size', (r) => ko(r.pdf.octets2000), null],
  [`CSV export, ${N_CSV} records`, (r) => `${ms(r.csv.exportMs)} (${ko(r.csv.octets)})`, null],
  [`CSV import reading, ${N_CSV} records`, (r) => `${ms(r.csv.lectureMs)} (${r.csv.lues} lines)`, null],
  [`CSV import into the store, ${N_CSV}`, (r) => `${ms(r.csv.importMs)} (${r.csv.ecrites} written)`, null],
  [`CSV ${N_CSV} into ${N_EXISTANTES}, copy followed`, (r) => `${ms(r.module.ms)} ${verdict(r.module.ms, 5000)} (${r.module.ecrites})`, '≤ 5000 ms'],
  ['  longest main-thread task', (r) => ms(r.module.plusLongueTacheMs), null],
  ['  JS heap before / peak / after (Chromium)', (r) => `${r.module.tasAvantMo.toFixed(0)} / ${r.module.tasPicMo.toFixed(0)} / ${r.module.tasApresMo.toFixed(0)} MiB`, '+≤ 300 MiB'],
  [`  same, line by line, ${N_CSV_LIGNE_PAR_LIGNE} lines`, (r) => `${ms(r.ancien.ms)}, task ${ms(r.ancien.plusLongueTacheMs)}`, null],
];
for (const [nom, f, but] of mesures) {
  const valeur = (r) => {
    if (!r || r.pdf.erreur || r.csv.erreur || r.module.erreur) return r ? 'error' : '—';
    try {
      return f(r);
    } catch {
      return '—';
    }
  };
  console.log(ligne([nom, ...Object.values(moteurs).map(valeur), but ?? ''], largeurs));
}
for (const [moteur, r] of Object.entries(moteurs)) if (r?.pdf.erreur || r?.csv.erreur || r?.module.erreur) console.error(moteur, r.pdf.erreur ?? r.csv.erreur ?? r.module.erreur);

console.log('');
const paquets = [['this build', join(RACINE, 'dist')]];
if (process.env.BANC_DIST_AVANT) paquets.push(['earlier build', process.env.BANC_DIST_AVANT]);
for (const [nom, dist] of paquets) {
  const p = paquetInitial(dist);
  console.log(`Initial bundle, ${nom}: ${ko(p.brut)} raw, ${ko(p.gzip)} gzip (${p.fichiers.join(', ')}); PDF engine in it: ${p.moteurPdf ? 'YES (goal not met)' : 'no (met)'}; all assets ${ko(p.totalAssets)}`);
}
console.log(`machine load average: ${loadavg().map((x) => x.toFixed(2)).join(' ')}`);
process.exit(0);
