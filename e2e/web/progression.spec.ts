// Bulk actions show their progress while they run: the backup export (records
// read, then the file written), the CSV import (lines written, lot by lot) and
// a PDF export (the share of its pages drawn).
import { expect, test } from '@playwright/test';

import { DELAI_DERIVATION, installerProprietaire, ouvrirEcran, suivreProgression } from '../pages/atelier';
import { REPARATION, demarrerSurModule } from '../pages/module';

test('backup export shows the records read, then the share of the file written', async ({ page }) => {
  await installerProprietaire(page, { pin: '123456' });
  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toContainText('15');
  await ouvrirEcran(page, 'parametres');
  await page.getByTestId('btn-exporter-sauvegarde').click();
  await page.getByTestId('input-phrase-sauvegarde').fill('phrase secrète');
  const vus = await suivreProgression(page, 'progression-sauvegarde');
  await Promise.all([page.waitForEvent('download'), page.getByTestId('confirmer-sauvegarde').click()]);
  await expect(page.getByTestId('message-parametres')).toContainText('Sauvegarde chiffrée AES-256-GCM créée.', { timeout: DELAI_DERIVATION });
  const textes = await vus();
  expect(textes).toContain('Lecture des fiches15 / 15 fiche(s)');
  expect(textes.some((t) => /^Écriture du fichier\d+ %$/.test(t))).toBe(true);
  await expect(page.getByTestId('progression-sauvegarde')).toHaveCount(0);
});

test('CSV import shows the lines written out of the file’s', async ({ page }) => {
  const module = await demarrerSurModule(page, 'module1');
  const lignes = 600;
  const csv = ['nom_client;quantite;prix_unitaire'].concat(Array.from({ length: lignes }, (_, i) => `Client ${i};1;${1000 + i}`)).join('\r\n');
  const vus = await suivreProgression(page, 'progression-import-csv');
  await module.importerCsv.locator('input').setInputFiles({ name: 'clients.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) });
  await expect(page.getByTestId('message-info-module')).toContainText(`${lignes} ligne(s) importée(s) depuis le fichier CSV.`);
  const textes = await vus();
  const comptes = textes.map((t) => /^Import CSV en cours(\d+) \/ 600 ligne\(s\)$/.exec(t)?.[1]).map(Number);
  expect(comptes.every((n) => n >= 0 && n <= lignes)).toBe(true);
  // Between two lots the bar stands at a lot's end: some count strictly between none and all.
  expect(comptes.some((n) => n > 0 && n < lignes)).toBe(true);
  await expect(page.getByTestId('progression-import-csv')).toHaveCount(0);
});

test('a PDF export shows the share of its pages drawn, then the bar goes', async ({ page }) => {
  const module = await demarrerSurModule(page, 'module1');
  await module.nouveau();
  await module.saisir({ ...REPARATION, nom_client: 'Client PDF Ngoma' });
  await module.enregistrer();
  await module.ligne('Client PDF Ngoma').getByRole('button', { name: 'Ouvrir' }).click();
  const vus = await suivreProgression(page, 'progression-export-pdf');
  await module.telechargerPdfFiche();
  const textes = await vus();
  const parts = textes.map((t) => /^Export PDF en cours(\d+) %$/.exec(t)?.[1]).map(Number);
  expect(parts.length).toBeGreaterThan(0);
  expect(parts.every((n) => n >= 0 && n <= 100)).toBe(true);
  await expect(page.getByTestId('progression-export-pdf')).toHaveCount(0);
});
