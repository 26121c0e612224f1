// Shop-scale benchmark: 50,000 repairs and 100,000 journal entries, in the
// real window (WebKitGTK through WebKitWebDriver) and in Debian's Chromium.
// Unlock → dashboard with its counts, module open → first rows and whole list,
// keystroke → narrowed list, journal check and its ratio to a raw primary-key
// read of the same entries, and in the window the memory (PSS) of the host,
// web and network processes at the lock screen, at the dashboard and once the
// module is open.
// Run by hand: make build && npx playwright test -c bench/echelle/playwright.config.ts
// (TALVEN_EXECUTABLE and BANC_DIST measure another build, BANC_PROJET=chromium|fenetre one side only).
import { createHash, randomUUID } from 'node:crypto';
import { loadavg } from 'node:os';

import { expect, test } from '@playwright/test';

import { moduleParId } from '../../app/records/catalogue';
import { AtelierBureau, presentTestId as present } from '../../e2e/desktop/atelier';
import { cibleChromium, cibleFenetre, proprietaireChromium, type Cible } from '../cibles';
import { genererFiches } from '../modules/page/generer';
import { pssFenetre, totalMo } from '../memoire';
import {
  ALLER,
  ATTENTE,
  DERNIERE_ENTREE,
  ECOUTER_FRAPPES,
  ECRIRE,
  FRAPPE_FINIE,
  LECTURE_BRUTE_JOURNAL,
  MESURER_DEVERROUILLAGE,
  MESURER_OUVERTURE,
  MESURER_VERIFICATION,
} from './scripts';

const N = Number(process.env.BANC_FICHES ?? 50_000);
const J = Number(process.env.BANC_JOURNAL ?? 100_000);
const TOURS = Number(process.env.BANC_TOURS ?? 3);
const PIN = '123456';
const MODULE = moduleParId('module1');
const RECHERCHE = 'num-49999';
const LOT = 5000;

const mediane = (v: number[]) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN;
};
const ms = (v: number) => `${v.toFixed(0)} ms`;
const lignes: string[] = [];
const noter = (ligne: string) => {
  lignes.push(ligne);
  console.log(ligne);
};
const bilan = (cible: Cible, quoi: string, valeur: string, but?: string, atteint?: boolean) =>
  noter(`${cible.nom} — ${quoi}: ${valeur}${but ? ` (goal ${but}: ${atteint ? 'met' : 'NOT met'})` : ''}`);

async function mesure<T>(cible: Cible, script: string, args: unknown[] = []): Promise<T> {
  await cible.executer(script, args);
  for (;;) {
    const m = await cible.executer<(T & { erreur?: string }) | null>('return window.__mesureBanc;').catch(() => null);
    if (m) {
      if (m.erreur) {
        const ecran = await cible
          .executer<string>(`return [...document.querySelectorAll('[data-testid]')].map((e) => e.dataset.testid).join(' ') + ' | ' + (document.querySelector('main')?.innerText ?? '').slice(0, 300);`)
          .catch(() => '?');
        throw new Error(`${cible.nom}: ${m.erreur} ${JSON.stringify(m)} — on screen: ${ecran}`);
      }
      return m;
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** The repairs and a valid chain of journal entries after the ones set-up wrote, by lots. */
async function semer(cible: Cible): Promise<void> {
  const fiches = genererFiches(MODULE, N);
  for (let i = 0; i < fiches.length; i += LOT) {
    expect(await cible.executerAsync<string>(ECRIRE, [MODULE.table, fiches.slice(i, i + LOT)])).toBe('ok');
  }
  const derniere = await cible.executerAsync<{ horodatage: string; hash_courant: string } | null>(DERNIERE_ENTREE);
  let precedent = derniere?.hash_courant ?? '0'.repeat(64);
  let temps = derniere ? Date.parse(derniere.horodatage) : Date.now();
  let lot: Record<string, string>[] = [];
  for (let i = 0; i < J; i++) {
    const e: Record<string, string> = {
      id: randomUUID(),
      horodatage: new Date(++temps).toISOString(),
      utilisateur: 'banc',
      action: 'CREATION',
      cible: `${MODULE.table}:banc-${i}`,
      details: 'version=1',
      hash_precedent: precedent,
    };
    e.hash_courant = createHash('sha256')
      .update([e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details].join('|'), 'utf8')
      .digest('hex');
    precedent = e.hash_courant;
    lot.push(e);
    if (lot.length === 2 * LOT || i === J - 1) {
      expect(await cible.executerAsync<string>(ECRIRE, ['journal', lot])).toBe('ok');
      lot = [];
    }
  }
}

async function deverrouiller(cible: Cible): Promise<{ accueilMs: number; comptesVusMs: number; comptesMs: number; texte: string }> {
  await cible.redemarrer();
  return mesure(cible, MESURER_DEVERROUILLAGE, [PIN]);
}

/** Everything after seeding; `memoire` reads the processes at the lock screen and once the module is open. */
async function mesurer(cible: Cible, memoire?: (jugee?: boolean) => string): Promise<void> {
  if (memoire) {
    // What the processes hold before a record is read: the part of the
    // memory goal that no change to the page can take away.
    await cible.redemarrer();
    await new Promise((r) => setTimeout(r, 3000));
    noter(`${cible.nom} — memory at the lock screen, nothing read yet: ${memoire(false)}`);
  }
  // The first start on data written from outside (a store from before the counts were kept).
  const premier = await deverrouiller(cible);
  bilan(cible, 'first unlock on the seeded store → dashboard with counts', `${ms(premier.comptesMs)} (shows ${premier.texte})`);
  expect(Number(premier.texte)).toBeGreaterThanOrEqual(N);
  // That start also rebuilds the rows kept beside the records (the alerts'
  // tallies among them); the later starts read them, as a shop's do.
  await mesure(cible, `${ATTENTE}\nattendre(() => q('[data-testid="alerte-retard"]'), () => { window.__mesureBanc = { ms: 1 }; });`);

  const deverrouillages: { accueilMs: number; comptesVusMs: number; comptesMs: number }[] = [];
  for (let i = 0; i < TOURS; i++) deverrouillages.push(await deverrouiller(cible));
  const unlock = mediane(deverrouillages.map((d) => d.comptesMs));
  // Both seen by the same frame-by-frame look: 0 when the counts come with the dashboard.
  const comptes = mediane(deverrouillages.map((d) => d.comptesVusMs - d.accueilMs));
  bilan(cible, 'unlock → dashboard with counts (median)', ms(unlock), '≤ 400 ms', unlock <= 400);
  bilan(cible, 'dashboard on screen → its counts shown (median)', ms(comptes), '≤ 30 ms', comptes <= 30);

  // A first open after a look at the dashboard, which reads ahead behind it;
  // in the window, what the dashboard's own reads leave is read meanwhile.
  await deverrouiller(cible);
  const cartes = await mesure<{ ms: number }>(
    cible,
    `${ATTENTE}\nattendre(() => q('[data-testid="alerte-retard"]'), () => apresImage(() => { window.__mesureBanc = { ms: performance.now() - window.__deverrouilleA }; }));`,
  );
  bilan(cible, 'unlock → alert cards shown', ms(cartes.ms));
  await new Promise((r) => setTimeout(r, 3000));
  if (memoire) noter(`${cible.nom} — memory at the dashboard, 3 s after unlock: ${memoire(false)}`);
  const apresTableau = await mesure<{ premieresMs: number; completMs: number }>(cible, MESURER_OUVERTURE, ['nav-' + MODULE.id, MODULE.id, N]);
  bilan(cible, 'first module open 3 s after unlock → first rows painted', ms(apresTableau.premieresMs), '≤ 200 ms', apresTableau.premieresMs <= 200);
  bilan(cible, 'first module open 3 s after unlock → whole list ready', ms(apresTableau.completMs), '≤ 800 ms', apresTableau.completMs <= 800);

  // Module: the first open straight after unlock, then returns to it from the dashboard.
  await deverrouiller(cible);
  const ouvertures: { premieresMs: number; completMs: number }[] = [];
  for (let i = 0; i <= TOURS; i++) {
    ouvertures.push(await mesure(cible, MESURER_OUVERTURE, ['nav-' + MODULE.id, MODULE.id, N]));
    if (i === 0 && memoire) {
      await new Promise((r) => setTimeout(r, 3000));
      const pss = memoire();
      noter(`${cible.nom} — memory after opening the ${N}-record module: ${pss}`);
    }
    if (i < TOURS) await mesure(cible, ALLER, ['nav-accueil', 'accueil']);
  }
  const [froide, ...retours] = ouvertures;
  bilan(cible, 'first module open straight after unlock → first rows painted', ms(froide.premieresMs), '≤ 200 ms', froide.premieresMs <= 200);
  bilan(cible, 'first module open straight after unlock → whole list ready', ms(froide.completMs), '≤ 800 ms', froide.completMs <= 800);
  const retourPremieres = mediane(retours.map((o) => o.premieresMs));
  const retourComplet = mediane(retours.map((o) => o.completMs));
  bilan(cible, 'module opened again → first rows painted (median)', ms(retourPremieres), '≤ 200 ms', retourPremieres <= 200);
  bilan(cible, 'module opened again → whole list ready (median)', ms(retourComplet), '≤ 800 ms', retourComplet <= 800);

  // Keystrokes that narrow the list, each awaited before the next.
  await cible.executer(ECOUTER_FRAPPES);
  for (const touche of RECHERCHE) {
    await cible.taper('recherche-' + MODULE.id, touche);
    for (let i = 0; i < 200 && !(await cible.executer<boolean>(FRAPPE_FINIE)); i++) await new Promise((r) => setTimeout(r, 20));
  }
  const frappes = await cible.executer<{ liste?: number; compteChange?: boolean }[]>('return window.__frappes;');
  if (memoire) noter(`${cible.nom} — memory after the search: ${memoire()}`);
  const listes = frappes.map((f) => f.liste).filter((x): x is number => x !== undefined);
  const frappe = mediane(listes);
  const changees = frappes.filter((f) => f.compteChange).length;
  bilan(
    cible,
    `key event → list caught up and painted, every key (median of ${listes.length}/${RECHERCHE.length}, ${changees} changed the count, max ${ms(Math.max(...listes))}; each: ${listes.map((x) => x.toFixed(0)).join(' ')})`,
    ms(frappe),
    '≤ 30 ms',
    frappe <= 30,
  );

  // Journal check against a raw read of the same entries.
  await mesure(cible, ALLER, ['nav-journal', 'btn-verifier-journal']);
  const verifications: number[] = [];
  const brutes: number[] = [];
  for (let i = 0; i < TOURS; i++) {
    const v = await mesure<{ ms: number; texte: string }>(cible, MESURER_VERIFICATION);
    expect(v.texte).toContain('intacte');
    verifications.push(v.ms);
    brutes.push((await cible.executerAsync<{ ms: number; total: number }>(LECTURE_BRUTE_JOURNAL)).ms);
  }
  const verification = mediane(verifications);
  const brute = mediane(brutes);
  bilan(cible, `journal check, ${J}+ entries (median)`, ms(verification), '≤ 1000 ms', verification <= 1000);
  bilan(cible, 'raw primary-key read of the same entries (median)', ms(brute));
  bilan(cible, 'ratio check / raw read', (verification / brute).toFixed(2), '≤ 1.2', verification / brute <= 1.2);
}

test.afterAll(() => {
  noter(`machine load average (1, 5, 15 min): ${loadavg().map((x) => x.toFixed(2)).join(' ')}`);
  console.log('\n' + lignes.join('\n'));
});

test('Chromium', async ({ page }) => {
  test.skip(process.env.BANC_PROJET === 'fenetre');
  await proprietaireChromium(page, PIN);
  const cible = cibleChromium(page);
  await semer(cible);
  await mesurer(cible);
});

/** PSS of the window's host, web and network processes (ours: they carry its LOCALAPPDATA). */
function pss(atelier: AtelierBureau, jugee = true): string {
  const parNom = pssFenetre(atelier.localAppData);
  const total = totalMo(parNom);
  // What the page reads and leaves shows in the anonymous part; the rest,
  // the libraries' file pages, stays as it was at the lock screen.
  const detail = [...parNom].map(([n, p]) => `${n} ${(p.pss / 1024).toFixed(0)} MB, anonymous ${(p.anonyme / 1024).toFixed(0)}`).join('; ');
  const verdict = jugee ? ` (goal ≤ 280 MB: ${total <= 280 ? 'met' : 'NOT met'})` : '';
  return `PSS host + web + network ${total.toFixed(0)} MB (${detail})${verdict}`;
}

test('real window (WebKitGTK)', async () => {
  test.skip(process.env.BANC_PROJET === 'chromium');
  const atelier = await AtelierBureau.demarrer();
  try {
    await atelier.session.definirDelaiScripts(600_000);
    await atelier.attendre(present('ecran-assistant'));
    await atelier.saisirTestId('champ-pin', PIN);
    await atelier.cliquerTestId('bouton-creer-proprietaire');
    await atelier.attendre(present('accueil'));
    const cible = cibleFenetre(atelier);
    await semer(cible);
    await mesurer(cible, (jugee) => pss(atelier, jugee));
  } finally {
    await atelier.arreter();
  }
});
