// Backup export and restore, sync package export and import, at 50,000
// records: elapsed time, longest stall of the page's thread (goal ≤ 100 ms),
// peak memory, and in the real window (WebKitGTK through WebKitWebDriver) the
// PSS of its processes at the peak and 30 s after each operation.
import { readdirSync, readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { setTimeout as pause } from 'node:timers/promises';

import { expect, test, type Page } from '@playwright/test';

import { AtelierBureau, presentTestId as present } from '../../e2e/desktop/atelier';
import { installerProprietaire, ouvrirEcran } from '../../e2e/pages/atelier';
import { pssTotalMo, suivrePicPss } from '../memoire';
import { MESURER, SEMER } from './scripts';

const N = Number(process.env.BANC_FICHES ?? 50_000);
const PHRASE = 'phrase du banc';

interface Mesure {
  ms: number;
  blocageMs: number;
  tasMax: number;
  message: string;
}

const mo = (octets: number) => (octets / 1024 / 1024).toFixed(0) + ' Mo';
const rapport = (ou: string, quoi: string, m: Mesure, memoire: string) =>
  console.log(`${ou} — ${quoi} of ${N} records: ${(m.ms / 1000).toFixed(1)} s, longest main-thread stall ${m.blocageMs.toFixed(0)} ms (goal ≤ 100), peak memory ${memoire} — « ${m.message.trim()} »`);

async function mesurerDansPage(page: Page, attendu: string, message?: string, bouton?: string): Promise<Mesure> {
  await page.evaluate(([s, a]) => void new Function(s).apply(null, a), [MESURER, [attendu, message, bouton]] as const);
  const poignee = await page.waitForFunction(() => (window as unknown as { __mesureBanc: Mesure | null }).__mesureBanc, null, { timeout: 0, polling: 500 });
  return (await poignee.jsonValue()) as Mesure;
}

async function mesurerDansFenetre(atelier: AtelierBureau, attendu: string, message?: string, bouton?: string, lancer?: () => Promise<void>): Promise<Mesure> {
  await atelier.session.executer(MESURER, [attendu, message, bouton]);
  await lancer?.();
  for (;;) {
    const mesure = await atelier.session.executer<Mesure | null>('return window.__mesureBanc;').catch(() => null);
    if (mesure) return mesure;
    await new Promise((r) => setTimeout(r, 1000));
  }
}

function executerDansPage<T>(page: Page, script: string, args: unknown[]): Promise<T> {
  return page.evaluate(
    ([s, a]) => new Promise<T>((fini) => new Function(s as string).apply(null, [...(a as unknown[]), fini])),
    [script, args] as const,
  );
}

test.afterAll(() => console.log(`machine load average: ${loadavg().map((x) => x.toFixed(2)).join(' ')}`));

test('Chromium', async ({ page }) => {
  await installerProprietaire(page, { pin: '123456' });
  expect(await executerDansPage<string>(page, SEMER, [N])).toBe('ok');
  await ouvrirEcran(page, 'parametres');

  await page.getByTestId('btn-exporter-sauvegarde').click();
  await page.getByTestId('input-phrase-sauvegarde').fill(PHRASE);
  const [telechargement, exportation] = await Promise.all([
    page.waitForEvent('download', { timeout: 0 }),
    mesurerDansPage(page, 'créée'),
  ]);
  rapport('Chromium', 'backup export', exportation, 'JS heap ' + mo(exportation.tasMax));
  const chemin = await telechargement.path();

  await page.getByTestId('input-restaurer-sauvegarde').setInputFiles(chemin);
  await page.getByTestId('input-phrase-sauvegarde').fill(PHRASE);
  const restauration = await mesurerDansPage(page, 'restaurée');
  rapport('Chromium', 'restore', restauration, 'JS heap ' + mo(restauration.tasMax));
  expect(restauration.message).toContain(`${N} fiche(s)`);

  await ouvrirEcran(page, 'equipe');
  const [paquet, exportPaquet] = await Promise.all([
    page.waitForEvent('download', { timeout: 0 }),
    mesurerDansPage(page, 'Paquet de synchronisation exporté', 'message-equipe', 'btn-exporter-paquet-sync'),
  ]);
  rapport('Chromium', 'sync package export (goal ≤ 5 s)', exportPaquet, 'JS heap ' + mo(exportPaquet.tasMax));
  const importPaquet = mesurerDansPage(page, 'Synchronisation :', 'message-equipe', '');
  await page.getByTestId('input-importer-paquet-sync').setInputFiles(await paquet.path());
  const importe = await importPaquet;
  rapport('Chromium', 'sync package import (goal ≤ 15 s)', importe, 'JS heap ' + mo(importe.tasMax));
});

/** Peak resident size (VmHWM) of the window's web process, the one child of the application that runs the page. */
function picMemoireProcessusWeb(atelier: AtelierBureau): string {
  const marqueur = `LOCALAPPDATA=${atelier.localAppData}`;
  const pics: string[] = [];
  for (const pid of readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const statut = readFileSync(`/proc/${pid}/status`, 'utf8');
      if (!/^Name:\s*WebKitWebProces/m.test(statut)) continue;
      if (!readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(marqueur)) continue;
      pics.push(/^VmHWM:\s*(.+)$/m.exec(statut)?.[1].trim() ?? '?');
    } catch {
      /* a process that ended or is not ours */
    }
  }
  return pics.length ? 'web process VmHWM ' + pics.join(', ') : 'not measured';
}

/** Runs one measured operation in the window with its PSS: idle before, peak during, 30 s after its end. */
async function avecMemoire(atelier: AtelierBureau, operation: () => Promise<Mesure>): Promise<{ mesure: Mesure; memoire: string }> {
  const avant = pssTotalMo(atelier.localAppData);
  const pic = suivrePicPss(atelier.localAppData);
  const mesure = await operation();
  const auPic = pic();
  await pause(30_000);
  const apres = pssTotalMo(atelier.localAppData);
  const f = (x: number) => `${x >= 0 ? '+' : ''}${x.toFixed(0)} MB`;
  return {
    mesure,
    memoire: `PSS of the window's processes ${avant.toFixed(0)} MB idle, peak ${f(auPic - avant)} (goal ≤ +600), 30 s after ${f(apres - avant)} (goal ≤ +100)`,
  };
}

test('real window (WebKitGTK)', async () => {
  const atelier = await AtelierBureau.demarrer();
  try {
    await atelier.session.definirDelaiScripts(1_800_000);
    await atelier.attendre(present('ecran-assistant'));
    await atelier.saisirTestId('champ-pin', '123456');
    await atelier.cliquerTestId('bouton-creer-proprietaire');
    await atelier.attendre(present('accueil'));
    expect(await atelier.session.executerAsync<string>(SEMER, [N])).toBe('ok');

    await atelier.cliquerTestId('bouton-parametres');
    await atelier.cliquerTestId('btn-exporter-sauvegarde');
    await atelier.saisirTestId('input-phrase-sauvegarde', PHRASE);
    const { mesure: exportation, memoire: memoireExport } = await avecMemoire(atelier, () => mesurerDansFenetre(atelier, 'créée'));
    rapport('Real window', 'backup export', exportation, `${memoireExport}; ${picMemoireProcessusWeb(atelier)} (seeding included)`);
    const chemin = /Fichier enregistré dans : (.+)$/.exec(exportation.message.trim())?.[1] ?? '';

    // A fresh web process, so that its peak resident size is the restore's own.
    await atelier.redemarrer();
    await atelier.session.definirDelaiScripts(1_800_000);
    await atelier.saisirTestId('login-pin', '123456');
    await atelier.cliquerTestId('bouton-deverrouiller');
    await atelier.attendre(present('accueil'));
    await atelier.cliquerTestId('bouton-parametres');
    await atelier.saisirTestId('input-restaurer-sauvegarde', chemin);
    await atelier.attendre(present('modal-sauvegarde'));
    await atelier.saisirTestId('input-phrase-sauvegarde', PHRASE);
    const { mesure: restauration, memoire: memoireRestauration } = await avecMemoire(atelier, () => mesurerDansFenetre(atelier, 'restaurée'));
    rapport('Real window', 'restore', restauration, `${memoireRestauration}; ${picMemoireProcessusWeb(atelier)}`);
    expect(restauration.message).toContain(`${N} fiche(s)`);

    await atelier.cliquerTestId('nav-equipe');
    await atelier.attendre(present('btn-exporter-paquet-sync'));
    const { mesure: exportPaquet, memoire: memoirePaquet } = await avecMemoire(atelier, () =>
      mesurerDansFenetre(atelier, 'Paquet de synchronisation exporté', 'message-equipe', 'btn-exporter-paquet-sync'),
    );
    rapport('Real window', 'sync package export (goal ≤ 5 s)', exportPaquet, memoirePaquet);
    const cheminPaquet = /Fichier enregistré dans : (.+)$/.exec(exportPaquet.message.trim())?.[1] ?? '';
    const { mesure: importPaquet, memoire: memoireImport } = await avecMemoire(atelier, () =>
      mesurerDansFenetre(atelier, 'Synchronisation :', 'message-equipe', '', () => atelier.saisirTestId('input-importer-paquet-sync', cheminPaquet)),
    );
    rapport('Real window', 'sync package import (goal ≤ 15 s)', importPaquet, memoireImport);
  } finally {
    await atelier.arreter();
  }
});
