import { readFile } from 'node:fs/promises';

import { expect, test, type Page } from '@playwright/test';

import { DELAI_DERIVATION, deverrouillerVersAccueil, installerProprietaire, ouvrirEcran, verrouiller } from '../pages/atelier';

/** Runs the action, waits for the browser download it starts, and returns its name and text. */
async function telecharger(page: Page, action: () => Promise<void>): Promise<{ nom: string; texte: string }> {
  const [telechargement] = await Promise.all([page.waitForEvent('download'), action()]);
  const chemin = await telechargement.path();
  return { nom: telechargement.suggestedFilename(), texte: await readFile(chemin, 'utf-8') };
}

async function chargerExemples(page: Page) {
  await page.getByTestId('charger-exemples-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toContainText('15');
}

test('backup: export, change the data, restore, the data and the profile are back and the PIN still opens', async ({ page }) => {
  test.setTimeout(120_000);
  await installerProprietaire(page, { pin: '123456', nomOrganisme: 'Atelier Poto-Poto' });
  await chargerExemples(page);
  await ouvrirEcran(page, 'parametres');
  const message = page.getByTestId('message-parametres');
  const dialogue = page.getByTestId('modal-sauvegarde');

  await page.getByTestId('btn-exporter-sauvegarde').click();
  await expect(page.getByRole('dialog', { name: 'Sauvegarde chiffrée AES-256-GCM' })).toContainText('Exporter une sauvegarde chiffrée');
  await expect(dialogue).toContainText('Chiffrement local AES-256-GCM (PBKDF2 600 000 itérations). Conservez soigneusement cette phrase secrète.');
  await page.getByTestId('input-phrase-sauvegarde').fill('abcde');
  await page.getByTestId('confirmer-sauvegarde').click();
  await expect(dialogue).toContainText('La phrase secrète doit contenir au moins 6 caractères.');
  await page.getByTestId('input-phrase-sauvegarde').fill('phrase secrète');
  const fichier = await telecharger(page, () => page.getByTestId('confirmer-sauvegarde').click());
  expect(fichier.nom).toMatch(/^atl-sauvegarde-\d{13}\.talven\.json$/);
  await expect(dialogue).toHaveCount(0, { timeout: DELAI_DERIVATION });
  await expect(message).toHaveText(new RegExp(`Sauvegarde chiffrée AES-256-GCM créée\\. Fichier « ${fichier.nom.replaceAll('.', '\\.')} » téléchargé\\.`));
  const conteneur = JSON.parse(fichier.texte);
  expect(conteneur).toMatchObject({ version: 1, algorithme: 'AES-256-GCM', kdf: 'PBKDF2-SHA-256', iterations: 600000 });
  expect(fichier.texte).toContain('\n  "sel": [\n    ');

  // Change the data: samples gone, the organisation renamed.
  await page.getByTestId('btn-effacer-exemples').click();
  await expect(message).toContainText('15 exemples supprimés');
  await page.getByTestId('param-nom-org').fill('Autre nom');
  await page.getByTestId('btn-sauver-structure').click();
  await expect(message).toContainText('Identité et préférences documentaires enregistrées.');

  const restaurer = () =>
    page.getByTestId('input-restaurer-sauvegarde').setInputFiles({ name: fichier.nom, mimeType: 'application/json', buffer: Buffer.from(fichier.texte) });
  await restaurer();
  await expect(dialogue).toContainText('Restaurer une sauvegarde chiffrée');
  await expect(page.getByTestId('input-phrase-sauvegarde')).toHaveValue('');
  // The back action closes the dialog before anything else.
  await page.evaluate(() => window.dispatchEvent(new Event('talven-back')));
  await expect(dialogue).toHaveCount(0);
  await expect(page.getByTestId('ecran-parametres')).toBeVisible();

  await restaurer();
  await page.getByTestId('input-phrase-sauvegarde').fill('mauvaise phrase');
  await page.getByTestId('confirmer-sauvegarde').click();
  await expect(dialogue).toContainText('Phrase secrète incorrecte ou fichier de sauvegarde invalide.', { timeout: DELAI_DERIVATION });
  await page.getByTestId('input-phrase-sauvegarde').fill('phrase secrète');
  await expect(dialogue).not.toContainText('Phrase secrète incorrecte');
  await page.getByTestId('confirmer-sauvegarde').click();
  await expect(message).toHaveText(/Sauvegarde restaurée : 5 module\(s\), 15 fiche\(s\)\./, { timeout: DELAI_DERIVATION });
  await expect(dialogue).toHaveCount(0);
  await expect(page.getByTestId('param-nom-org')).toHaveValue('Atelier Poto-Poto');

  await ouvrirEcran(page, 'journal');
  await expect(page.getByTestId('ecran-journal').locator('tbody tr').first()).toContainText('RESTAURATION_SAUVEGARDE');

  await verrouiller(page);
  await deverrouillerVersAccueil(page, '123456');
  await expect(page.getByTestId('kpi-total-fiches')).toContainText('15');
  await expect(page.getByRole('heading', { name: 'Tableau de bord — Atelier Poto-Poto' })).toBeVisible();
});

test('sync package: export, then import one added, one updated, one deleted and one conflict settled in the dialog', async ({ page }) => {
  await installerProprietaire(page, { pin: '123456' });
  await chargerExemples(page);
  await ouvrirEcran(page, 'equipe');
  const message = page.getByTestId('message-equipe');

  const paquet = await telecharger(page, () => page.getByTestId('btn-exporter-paquet-sync').click());
  expect(paquet.nom).toMatch(/^sync-atl-\d{13}\.json$/);
  await expect(message).toContainText(`Paquet de synchronisation exporté (incluant 0 suppression(s)). Fichier « ${paquet.nom} » téléchargé.`);
  const p = JSON.parse(paquet.texte);
  expect(p).toMatchObject({ version_format: 1, tombstones: [] });
  expect(p.appareil_emetteur).toMatch(/\S/);

  const [a, b, c] = p.tables.reparations_atelier;
  p.tables.reparations_atelier = [
    { ...a, version_enregistrement: a.version_enregistrement + 1, client_nom: 'Mis à jour' },
    { ...b, client_nom: 'Divergent' },
    { ...a, id: 'venue-d-ailleurs' },
  ];
  p.tombstones = [{ table: 'reparations_atelier', id: c.id, deleted_at: '2026-01-01T00:00:00.000Z', deleted_by: 'autre' }];
  const entree = page.getByTestId('input-importer-paquet-sync');
  await expect(entree).toHaveAttribute('accept', 'application/json');
  await entree.setInputFiles({ name: 'sync-atl-1.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(p)) });
  await expect(message).toContainText('Synchronisation : 1 ajouté(s), 1 mis à jour, 1 supprimé(s), 1 conflit(s) à arbitrer.');

  // The conflict waits in the shell's dialog: the differing field is marked, the distant version taken.
  const conflit = page.getByTestId('modal-conflits-sync');
  await expect(conflit).toBeVisible();
  await expect(conflit.locator('tr[data-cle="client_nom"]')).toHaveClass(/talven-conflit-different/);
  await conflit.getByTestId('conflit-prendre-distant').click();
  await expect(conflit).toHaveCount(0);
  await expect(message).toContainText(`Conflit résolu sur ${String(b.id).slice(0, 10)} (version distante appliquée).`);
  await ouvrirEcran(page, 'journal');
  await expect(page.getByTestId('ecran-journal').locator('tbody tr').first()).toContainText('CONFLIT_RESOLU_DISTANT');
  await ouvrirEcran(page, 'equipe');

  await entree.setInputFiles({ name: 'casse.json', mimeType: 'application/json', buffer: Buffer.from('{ pas du json') });
  await expect(message).toContainText('Fichier de synchronisation invalide.');

  await page.getByTestId('nav-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toContainText('15');
});

test('the backup dialog opens with the focus on the pass-phrase: typing goes there and Enter submits', async ({ page }) => {
  test.setTimeout(120_000);
  await installerProprietaire(page, { pin: '123456', nomOrganisme: 'Atelier Clavier' });
  await ouvrirEcran(page, 'parametres');
  await page.getByTestId('btn-exporter-sauvegarde').click();
  await expect(page.getByTestId('input-phrase-sauvegarde')).toBeFocused();
  await page.keyboard.type('abcde');
  await page.keyboard.press('Enter');
  await expect(page.getByTestId('erreur-sauvegarde')).toHaveText('La phrase secrète doit contenir au moins 6 caractères.');
  await page.keyboard.type('f');
  const [telechargement] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
  expect(telechargement.suggestedFilename()).toMatch(/^atl-sauvegarde-\d{13}\.talven\.json$/);
  await expect(page.getByTestId('modal-sauvegarde')).toHaveCount(0, { timeout: DELAI_DERIVATION });
});
