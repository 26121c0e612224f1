// Automatic backups in the real window, with the day and the idle minute made
// short: the folder comes from the host's own dialog (answered by the test
// executable), files appear there under their own name, open with an
// independent decryption, rotation keeps exactly N and never touches a manual
// backup or another file; a removed folder is a French reason on the
// dashboard and the application goes on.
import { expect, test } from '@playwright/test';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { dechiffrerAvecPython } from '../../app/records/test-outils';
import { AtelierBureau, presentTestId as present } from './atelier';
import { creerProprietaire } from './partage';

test.describe.configure({ mode: 'serial' });
test.setTimeout(240_000);

const PHRASE = 'phrase du soir';
const GARDER = 2;
const racine = mkdtempSync(join(tmpdir(), 'talven-auto-'));
const dossier = join(racine, 'Cle USB', 'Sauvegardes');
let atelier: AtelierBureau;

test.beforeAll(async () => {
  mkdirSync(dossier, { recursive: true });
  atelier = await AtelierBureau.demarrer({ env: { TALVEN_TEST_DOSSIER: dossier } });
});

test.afterAll(async () => {
  await atelier?.arreter();
  rmSync(racine, { recursive: true, force: true });
});

const automatiques = () => (existsSync(dossier) ? readdirSync(dossier).filter((n) => /^atl-sauvegarde-auto-\d+\.talven\.json$/.test(n)).sort() : []);

/** A day of a few seconds and an idle minute of one. */
const accelerer = () => atelier.session.executer(`window.__TALVEN_SAUVEGARDE_AUTO_ESSAI__ = { periodeMs: 4000, inactiviteMs: 1000 };`);

test('set-up, samples, and the automatic backup switched on with a folder from the dialog', async () => {
  await creerProprietaire(atelier);
  await atelier.cliquerTestId('charger-exemples-accueil');
  await atelier.attendre(`document.querySelector('[data-testid="kpi-total-fiches"]')?.textContent.includes('15')`);
  expect(await atelier.texteTestId('derniere-sauvegarde')).toContain('Dernière sauvegarde : aucune');
  // What rotation must leave alone.
  writeFileSync(join(dossier, 'atl-sauvegarde-1700000000000.talven.json'), '{"manuelle": true}');
  writeFileSync(join(dossier, 'notes.txt'), 'notes');

  await atelier.cliquerTestId('bouton-parametres');
  await atelier.attendre(present('section-sauvegarde-auto'));
  await atelier.cliquerTestId('btn-dossier-auto');
  await atelier.attendre(`document.querySelector('[data-testid="dossier-auto"]')?.textContent === ${JSON.stringify(dossier)}`);
  await atelier.saisirTestId('input-phrase-auto', PHRASE);
  await atelier.saisirTestId('input-phrase-auto-confirmation', PHRASE + 'x');
  await atelier.remplirTestId('input-nombre-auto', String(GARDER));
  await atelier.cliquerTestId('btn-activer-auto');
  await atelier.attendre(`document.querySelector('[data-testid="message-sauvegarde-auto"]')?.textContent.includes('ne sont pas identiques')`);
  await atelier.remplirTestId('input-phrase-auto-confirmation', PHRASE);
  await atelier.cliquerTestId('btn-activer-auto');
  await atelier.attendre(`document.querySelector('[data-testid="message-sauvegarde-auto"]')?.textContent.includes('activée')`, 60_000);
  expect(automatiques()).toEqual([]);
});

test('once idle, backups appear, decrypt independently and rotation keeps exactly N', async () => {
  await accelerer();
  await expect.poll(() => automatiques().length, { timeout: 60_000 }).toBeGreaterThanOrEqual(1);
  const premier = automatiques()[0];
  const payload = JSON.parse(dechiffrerAvecPython(join(dossier, premier), PHRASE));
  expect(payload.application).toBe('com.talven.atelier_mobile');
  expect(payload.reparations_atelier).toHaveLength(3);
  // Several more days go by: never more than N automatic files, the oldest gone first.
  await expect.poll(() => automatiques()[0] > premier, { timeout: 90_000 }).toBe(true);
  expect(automatiques()).toHaveLength(GARDER);
  expect(readdirSync(dossier).sort()).toEqual([...automatiques(), 'atl-sauvegarde-1700000000000.talven.json', 'notes.txt'].sort());
  // The pass-phrase is not kept anywhere in the store: only the key derived from it.
  const stocke = await atelier.session.executerAsync<string>(
    `const fin = arguments[arguments.length - 1];
     const r = indexedDB.open('talven_com_talven_atelier_mobile');
     r.onsuccess = () => {
       const q = r.result.transaction('meta').objectStore('meta').getAll();
       q.onsuccess = () => { fin(JSON.stringify(q.result)); r.result.close(); };
     };`,
  );
  expect(stocke).not.toContain(PHRASE);
  await atelier.cliquerTestId('nav-accueil');
  await atelier.attendre(`document.querySelector('[data-testid="derniere-sauvegarde"]')?.textContent.includes('Dernière sauvegarde : il y a 0 jour(s)')`);
});

test('the folder removed: the dashboard names the reason, the application keeps working', async () => {
  rmSync(join(racine, 'Cle USB'), { recursive: true, force: true });
  await atelier.attendre(present('echec-sauvegarde-auto'), 60_000);
  expect(await atelier.texteTestId('echec-sauvegarde-auto')).toContain(`Échec de la sauvegarde automatique : dossier introuvable (clé USB retirée ou dossier supprimé ?) — Dossier de sauvegarde introuvable : ${dossier}`);
  // Not made again on the PC's disk in the key's place.
  expect(existsSync(join(racine, 'Cle USB'))).toBe(false);
  await atelier.cliquerTestId('nav-module1');
  await atelier.attendre(present('module-module1'));
});
