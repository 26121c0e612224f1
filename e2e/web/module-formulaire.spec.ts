import { expect, test } from '@playwright/test';
import { ouvrirModule } from '../pages/atelier';
import { PageModule, REPARATION, demarrerSurModule, montant } from '../pages/module';

test('a new repair shows its total and balance as they are typed, then lands in the list', async ({ page }) => {
  const m = await demarrerSurModule(page, 'module1');
  await expect(page.getByText('Aucun élément enregistré dans Fiches de réparation smartphones et tablettes (écran, batterie, charge).')).toBeVisible();
  await m.nouveau();
  await expect(page.getByRole('heading', { name: 'Enregistrer — Fiche réparation' })).toBeVisible();
  await expect(m.champ('numero_fiche')).toHaveValue(/^REP-\d{4}-\d{4}$/);
  await expect(m.champ('statut')).toHaveValue('Diagnostic en cours');

  await m.saisir({ nom_client: REPARATION.nom_client, modele_appareil: REPARATION.modele_appareil, quantite: '4', prix_unitaire: '12500' });
  await expect(m.champ('montant_total')).toHaveText(montant('50 000 FCFA'));
  await m.champ('montant_verse').fill('60000');
  await expect(m.champ('reste_a_payer')).toHaveText(montant('0 FCFA'));
  // Grouped with narrow no-break spaces once the field loses focus.
  await m.champ('quantite').focus();
  await expect(m.champ('montant_verse')).toHaveValue(montant('60 000'));

  await m.enregistrer();
  await expect(m.message).toContainText('Enregistrement créé avec succès.');
  await expect(m.ligne('Didier Loubaki')).toContainText(/50[\s\u00a0\u202f]000 FCFA/);
  await expect(m.compte).toHaveText('1 élément');
});

test('date field: impossible date, day refused at once, pasted ISO date', async ({ page }) => {
  const m = await demarrerSurModule(page, 'module1');
  await m.nouveau();
  await m.taperDate('date_depot', '32');
  await expect(m.erreurDate('date_depot')).toHaveText('Le jour doit être compris entre 01 et 31.');
  await m.taperDate('date_depot', '31022026');
  await expect(m.champ('date_depot')).toHaveValue('31/02/2026');
  await expect(m.erreurDate('date_depot')).toHaveText("La date 31/02/2026 n'existe pas dans le calendrier.");
  await m.saisir(REPARATION);
  await m.enregistrer();
  await expect(m.formulaire).toBeVisible();
  await expect(m.erreurDate('date_depot')).toBeVisible();

  // A pasted ISO date is turned into JJ/MM/AAAA.
  await m.champ('date_depot').fill('');
  await m.champ('date_depot').focus();
  await page.keyboard.insertText('2026-11-20');
  await expect(m.champ('date_depot')).toHaveValue('20/11/2026');
  // The field itself is happy; the last save's error stays until the next save.
  await expect(m.erreurDate('date_depot')).toHaveText("La date 31/02/2026 n'existe pas dans le calendrier.");

  // Calendar: -10a from 1925 stops at 1920.
  await m.champ('date_livraison').fill('15/03/1925');
  await page.getByTestId('calendrier-date_livraison').click();
  await expect(page.getByTestId('calendrier-popover-date_livraison')).toBeVisible();
  await expect(page.getByTestId('cal-annee-date_livraison')).toHaveValue('1925');
  await page.getByTestId('cal-decennie-moins-date_livraison').click();
  await expect(page.getByTestId('cal-annee-date_livraison')).toHaveValue('1920');
  await page.getByTestId('calendrier-popover-date_livraison').getByRole('button', { name: '9', exact: true }).click();
  await expect(m.champ('date_livraison')).toHaveValue('09/03/1920');
  await expect(page.getByTestId('calendrier-popover-date_livraison')).toHaveCount(0);
  await page.getByTestId('calendrier-date_livraison').click();
  await page.keyboard.press('Escape');
  await expect(page.getByTestId('calendrier-popover-date_livraison')).toHaveCount(0);
  await expect(m.formulaire).toBeVisible();
});

test('a required-field message stays until the next save; a negative stock is refused', async ({ page }) => {
  const m = await demarrerSurModule(page, 'module1');
  await m.nouveau();
  await m.saisir({ ...REPARATION, nom_client: '' });
  await m.enregistrer();
  await expect(m.erreurChamp('nom_client')).toHaveText('Le champ « Nom du client » est obligatoire.');
  await m.champ('nom_client').fill('Estelle Samba');
  await expect(m.erreurChamp('nom_client')).toHaveText('Le champ « Nom du client » est obligatoire.');
  await m.enregistrer();
  await expect(m.message).toContainText('Enregistrement créé avec succès.');

  const pieces = new PageModule(page, 'module3');
  await pieces.ouvrir();
  await pieces.nouveau();
  await pieces.saisir({
    designation: 'Écran A55 OLED', compatibilite_modeles: 'A55', quantite: '-5', seuil_alerte: '2', prix_unitaire: '30000',
  });
  await pieces.enregistrer();
  await expect(pieces.erreurChamp('quantite')).toHaveText('Le champ « Stock dispo » ne peut pas être négatif.');
  await expect(pieces.formulaire).toBeVisible();
});

test('an abandoned new record comes back as a draft; saving it clears the draft', async ({ page }) => {
  const m = await demarrerSurModule(page, 'module1');
  await m.nouveau();
  await m.saisir({ nom_client: 'Brouillon Ngoma', quantite: '3' });
  await page.getByRole('button', { name: 'Annuler' }).click();
  await expect(page.getByTestId('modal-protection-saisie')).toBeVisible();
  await page.getByTestId('btn-abandonner-saisie').click();
  await expect(m.formulaire).toHaveCount(0);

  await m.nouveau();
  await expect(m.champ('nom_client')).toHaveValue('Brouillon Ngoma');
  await expect(m.champ('quantite')).toHaveValue('3');
  await m.saisir({ modele_appareil: 'iPhone 13', prix_unitaire: '1000', montant_verse: '0' });
  await m.enregistrer();
  await expect(m.message).toContainText('Enregistrement créé avec succès.');
  await m.nouveau();
  await expect(m.champ('nom_client')).toHaveValue('');
});

test('leaving a form with unsaved input from the sidebar asks first', async ({ page }) => {
  const m = await demarrerSurModule(page, 'module1');
  await m.nouveau();
  await m.champ('nom_client').fill('Client pressé');
  await ouvrirModule(page, 'module4');
  await expect(page.getByTestId('modal-protection-nav')).toBeVisible();
  await page.getByTestId('modal-protection-nav').getByRole('button', { name: 'Continuer la saisie' }).click();
  await expect(m.champ('nom_client')).toHaveValue('Client pressé');
  await ouvrirModule(page, 'module4');
  await page.getByTestId('modal-protection-nav').getByRole('button', { name: 'Quitter sans enregistrer' }).click();
  await expect(page.getByTestId('module-module4')).toBeVisible();
});
