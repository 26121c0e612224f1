// The real window: an encrypted backup lands under Documents with its own
// name, and the same file restores in the window.
import { expect, test } from '@playwright/test';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { atelierDuFichier, presentTestId as present } from './atelier';

const fenetre = atelierDuFichier();

const message = () =>
  fenetre().session.executer<string>(`return document.querySelector('[data-testid="message-parametres"] .talven-alert-texte')?.textContent ?? '';`);

test('the backup is saved under Documents as atl-sauvegarde-<ms>.talven.json and restores in the window', async () => {
  const atelier = fenetre();
  await atelier.attendre(present('ecran-assistant'));
  await atelier.saisirTestId('champ-pin', '481357');
  await atelier.cliquerTestId('bouton-creer-proprietaire');
  await atelier.attendre(present('accueil'));
  await atelier.cliquerTestId('charger-exemples-accueil');
  await atelier.attendre(`document.querySelector('[data-testid="kpi-total-fiches"]')?.textContent.includes('15')`);

  await atelier.cliquerTestId('bouton-parametres');
  await atelier.cliquerTestId('btn-exporter-sauvegarde');
  await atelier.saisirTestId('input-phrase-sauvegarde', 'phrase secrète');
  const avant = Date.now();
  await atelier.cliquerTestId('confirmer-sauvegarde');
  await atelier.attendre(`document.querySelector('[data-testid="message-parametres"]')?.textContent.includes('créée')`, 60_000);
  const dossier = join(atelier.userProfile, 'Documents', 'TALVEN Atelier Mobile Pro');
  const m = /^Sauvegarde chiffrée AES-256-GCM créée\. Fichier enregistré dans : (.+)$/.exec((await message()).trim());
  expect(m).not.toBeNull();
  const chemin = m![1];
  expect(chemin.startsWith(dossier + '/')).toBe(true);
  const nom = chemin.slice(dossier.length + 1);
  expect(nom).toMatch(/^atl-sauvegarde-\d{13}\.talven\.json$/);
  expect(Number(nom.slice('atl-sauvegarde-'.length, -'.talven.json'.length))).toBeGreaterThanOrEqual(avant - 60_000);
  expect(existsSync(chemin)).toBe(true);
  const texte = readFileSync(chemin, 'utf8');
  expect(JSON.parse(texte)).toMatchObject({ version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations: 600000 });
  expect(atelier.ouvertures()).toEqual([]);
  await atelier.attendre(`document.querySelector('[data-testid="modal-sauvegarde"]') === null`);

  // Samples erased, then the saved file chosen again: the fifteen records come back.
  await atelier.cliquerTestId('btn-effacer-exemples');
  await atelier.attendre(`document.querySelector('[data-testid="message-parametres"]')?.textContent.includes('15 exemples supprimés')`);
  await atelier.session.executer(
    `const entree = document.querySelector('[data-testid="input-restaurer-sauvegarde"]');
     const dt = new DataTransfer();
     dt.items.add(new File([arguments[0]], arguments[1], { type: 'application/json' }));
     entree.files = dt.files;
     entree.dispatchEvent(new Event('change', { bubbles: true }));`,
    [texte, nom],
  );
  await atelier.attendre(present('modal-sauvegarde'));
  await atelier.saisirTestId('input-phrase-sauvegarde', 'phrase secrète');
  await atelier.cliquerTestId('confirmer-sauvegarde');
  await atelier.attendre(`document.querySelector('[data-testid="message-parametres"]')?.textContent.includes('restaurée')`, 60_000);
  expect((await message()).trim()).toBe('Sauvegarde restaurée : 5 module(s), 15 fiche(s).');
});
