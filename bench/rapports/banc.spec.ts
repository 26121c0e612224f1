// The report at shop scale, in the real window and in Chromium: 50,000 repairs,
// 50,000 cash movements and 5,000 records in each other module. Click on
// "Rapports" → report ready (figures painted, every table read); a period
// chosen → figures and charts redrawn; the longest gap between two frames
// meanwhile (a main-thread task); and the dashboard's alert cards against the
// dashboard itself. (BANC_FICHES, BANC_AUTRES, BANC_TOURS; BANC_PROJET=chromium|fenetre.)
import { loadavg } from 'node:os';

import { expect, test } from '@playwright/test';

import { moduleParId } from '../../app/records/catalogue';
import { AtelierBureau } from '../../e2e/desktop/atelier';
import { ALLER, ATTENTE, ECRIRE } from '../echelle/scripts';
import { cibleChromium, cibleFenetre, proprietaireChromium, type Cible } from '../cibles';
import { genererFiches } from '../modules/page/generer';

const N = Number(process.env.BANC_FICHES ?? 50_000);
const AUTRES = Number(process.env.BANC_AUTRES ?? 5_000);
const TOURS = Number(process.env.BANC_TOURS ?? 3);
const PIN = '123456';
const LOT = 5000;

/** Frames watched from the start of a measure: the longest gap is the longest task. */
const SURVEILLER = `
window.__ecartMax = 0;
window.__surveille = true;
let precedente = performance.now();
const image = (t) => {
  window.__ecartMax = Math.max(window.__ecartMax, t - precedente);
  precedente = t;
  if (window.__surveille) requestAnimationFrame(image);
};
requestAnimationFrame(image);`;

/** [testId de navigation]: click → the report's figures painted and every table read. */
const OUVRIR = `
const [nav] = arguments;
${ATTENTE}
${SURVEILLER}
const depart = performance.now();
q('[data-testid="' + nav + '"]').click();
attendre(() => { const e = q('[data-testid="ecran-rapports"]'); return e && e.getAttribute('aria-busy') !== 'true' && q('[data-testid="rapport-total-encaissements"]'); }, () => apresImage(() => {
  window.__surveille = false;
  window.__mesureBanc = { ms: performance.now() - depart, ecart: window.__ecartMax, texte: q('[data-testid="rapport-total-encaissements"]').textContent };
}));`;

/** [valeur]: the period chosen → the figures worked out (the screen no longer busy) and the next frame painted. */
const PERIODE = `
const [valeur] = arguments;
${ATTENTE}
${SURVEILLER}
const choix = q('[data-testid="rapport-periode"]');
const avant = q('[data-testid="rapport-texte-periode"]').textContent;
const depart = performance.now();
Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(choix, valeur);
choix.dispatchEvent(new Event('change', { bubbles: true }));
attendre(() => q('[data-testid="rapport-texte-periode"]').textContent !== avant && q('[data-testid="ecran-rapports"]').getAttribute('aria-busy') !== 'true', () => apresImage(() => {
  window.__surveille = false;
  window.__mesureBanc = { ms: performance.now() - depart, ecart: window.__ecartMax };
}));`;

/** Dashboard on screen → its alert cards on screen, by the same frame-by-frame look. */
const ACCUEIL = `
${ATTENTE}
const depart = performance.now();
q('[data-testid="nav-accueil"]').click();
attendre(() => q('[data-testid="accueil"]'), () => {
  etat.accueilMs = performance.now() - depart;
  attendre(() => q('[data-testid="alerte-retard"]'), () => {
    etat.alertesMs = performance.now() - depart;
    window.__mesureBanc = etat;
  });
});`;

const mediane = (v: number[]) => [...v].sort((a, b) => a - b)[Math.floor((v.length - 1) / 2)];
const ms = (v: number) => `${v.toFixed(0)} ms`;
const lignes: string[] = [];
const bilan = (c: Cible, quoi: string, valeur: string, but?: string, atteint?: boolean) => {
  const l = `${c.nom} — ${quoi}: ${valeur}${but ? ` (goal ${but}: ${atteint ? 'met' : 'NOT met'})` : ''}`;
  lignes.push(l);
  console.log(l);
};

async function mesure<T>(c: Cible, script: string, args: unknown[] = []): Promise<T> {
  await c.executer('window.__mesureBanc = undefined;');
  await c.executer(script, args);
  for (;;) {
    const m = await c.executer<(T & { erreur?: string }) | null>('return window.__mesureBanc ?? null;').catch(() => null);
    if (m) {
      if (m.erreur) throw new Error(`${c.nom}: ${m.erreur}`);
      return m;
    }
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function semer(c: Cible): Promise<void> {
  for (const [id, n] of [['module1', N], ['module5', N], ['module2', AUTRES], ['module3', AUTRES], ['module4', AUTRES]] as const) {
    const m = moduleParId(id);
    const fiches = genererFiches(m, n);
    for (let i = 0; i < fiches.length; i += LOT) expect(await c.executerAsync<string>(ECRIRE, [m.table, fiches.slice(i, i + LOT)])).toBe('ok');
  }
  // A shop at work has its cash book's sums in the store; the seeding went
  // around them, so the first report rebuilds them once, as after an update.
  const reconstruction = await mesure<{ ms: number }>(c, OUVRIR, ['nav-rapports']);
  bilan(c, `first report after the seeding, cash book sums rebuilt from ${N} movements (once)`, ms(reconstruction.ms));
}

async function mesurer(c: Cible): Promise<void> {
  await c.redemarrer();
  await c.executer(`document.querySelector('[data-testid="login-pin"]') && (() => {
    const champ = document.querySelector('[data-testid="login-pin"]');
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(champ, ${JSON.stringify(PIN)});
    champ.dispatchEvent(new Event('input', { bubbles: true }));
    setTimeout(() => document.querySelector('[data-testid="bouton-deverrouiller"]').click(), 50);
  })();`);
  await mesure(c, `${ATTENTE}\nattendre(() => q('[data-testid="alerte-retard"]'), () => { window.__mesureBanc = { ms: 1 }; });`);

  const premiere = await mesure<{ ms: number; ecart: number; texte: string }>(c, OUVRIR, ['nav-rapports']);
  bilan(c, 'first report open → ready (every table read)', ms(premiere.ms), '≤ 300 ms', premiere.ms <= 300);
  bilan(c, 'longest frame gap meanwhile', ms(premiere.ecart), '≤ 50 ms', premiere.ecart <= 50);
  const ouvertures: { ms: number; ecart: number }[] = [];
  const periodes: { ms: number; ecart: number }[] = [];
  const accueils: { accueilMs: number; alertesMs: number }[] = [];
  for (let i = 0; i < TOURS; i++) {
    for (const valeur of ['12_mois', 'annee', '3_mois', 'mois']) periodes.push(await mesure(c, PERIODE, [valeur]));
    accueils.push(await mesure(c, ACCUEIL));
    ouvertures.push(await mesure(c, OUVRIR, ['nav-rapports']));
  }
  const ouverture = mediane(ouvertures.map((o) => o.ms));
  const periode = mediane(periodes.map((p) => p.ms));
  const ecart = Math.max(...[...ouvertures, ...periodes].map((o) => o.ecart));
  const alertes = mediane(accueils.map((a) => a.alertesMs - a.accueilMs));
  bilan(c, `report opened again → ready (median of ${TOURS})`, ms(ouverture), '≤ 300 ms', ouverture <= 300);
  bilan(c, `period changed → figures and charts redrawn (median of ${periodes.length}, max ${ms(Math.max(...periodes.map((p) => p.ms)))})`, ms(periode), '≤ 100 ms', periode <= 100);
  bilan(c, 'longest frame gap over all of these', ms(ecart), '≤ 50 ms', ecart <= 50);
  bilan(c, `dashboard on screen → its alert cards shown (median of ${TOURS})`, ms(alertes), '≤ 10 ms', alertes <= 10);
}

test.afterAll(() => {
  lignes.push(`machine load average (1, 5, 15 min): ${loadavg().map((x) => x.toFixed(2)).join(' ')}`);
  console.log('\n' + lignes.join('\n'));
});

test('Chromium', async ({ page }) => {
  test.skip(process.env.BANC_PROJET === 'fenetre');
  await proprietaireChromium(page, PIN);
  const c = cibleChromium(page);
  await semer(c);
  await mesurer(c);
});

test('real window (WebKitGTK)', async () => {
  test.skip(process.env.BANC_PROJET === 'chromium');
  const atelier = await AtelierBureau.demarrer();
  try {
    await atelier.session.definirDelaiScripts(600_000);
    await atelier.attendreTestId('ecran-assistant');
    await atelier.saisirTestId('champ-pin', PIN);
    await atelier.cliquerTestId('bouton-creer-proprietaire');
    await atelier.attendreTestId('accueil');
    const c = cibleFenetre(atelier);
    await semer(c);
    await mesurer(c);
  } finally {
    await atelier.arreter();
  }
});
