import { expect, test } from '@playwright/test';
import { creerCollaborateur, deverrouillerVersAccueil, ouvrirEcran, verrouiller } from '../pages/atelier';
import { PageModule, REPARATION, demarrerSurModule } from '../pages/module';

async function creerReparation(m: PageModule, nom: string): Promise<void> {
  await m.nouveau();
  await m.saisir({ ...REPARATION, nom_client: nom });
  await m.enregistrer();
  await expect(m.message).toContainText('Enregistrement créé avec succès.');
}

test('delete from the detail with confirmation, journalled', async ({ page }) => {
  const m = await demarrerSurModule(page, 'module1');
  await creerReparation(m, 'À supprimer Mavoungou');
  await creerReparation(m, 'À garder Bouanga');
  await m.rechercher('mavoungou');
  await expect(m.lignes).toHaveCount(1);
  await m.ligne('À supprimer Mavoungou').getByRole('button', { name: 'Ouvrir' }).click();
  await expect(m.fiche).toContainText('Version 1');
  await page.getByTestId('supprimer-fiche-module1').click();
  const dialogue = page.getByRole('dialog', { name: 'Confirmer la suppression' });
  await expect(dialogue).toContainText(
    "Voulez-vous supprimer définitivement cette fiche (Fiche réparation) ? Cette opération est enregistrée dans le journal d'audit SHA-256.",
  );
  await page.getByTestId('confirmer-suppression').click();
  await expect(m.message).toContainText('1 élément(s) supprimé(s) définitivement.');
  await expect(m.fiche).toHaveCount(0);
  await expect(page.getByText('Aucun résultat ne correspond à votre recherche ou à vos filtres.')).toBeVisible();
  await page.getByRole('button', { name: 'Effacer les filtres' }).click();
  await expect(m.lignes).toHaveCount(1);

  await ouvrirEcran(page, 'journal');
  await expect(page.getByTestId('ecran-journal')).toContainText('SUPPRESSION_GROUPEE');
});

test('a reader sees the records but no "+", pencil or delete', async ({ page }) => {
  const m = await demarrerSurModule(page, 'module1');
  await creerReparation(m, 'Fiche lue Ngoma');
  await ouvrirEcran(page, 'equipe');
  await creerCollaborateur(page, { nom: 'Lecteur Test', identifiant: 'lecteur1', pin: '654321', role: 'lecteur' });
  await verrouiller(page);
  await deverrouillerVersAccueil(page, '654321', 'lecteur1');
  await m.ouvrir();
  await expect(m.compte).toHaveText('1 élément · Lecture seule');
  await expect(m.ligne('Fiche lue Ngoma')).toBeVisible();
  await expect(m.boutonAjouter).toHaveCount(0);
  await expect(m.importerCsv).toHaveCount(0);
  await expect(m.ecran.getByText('Importer CSV')).toHaveCount(0);
  await expect(m.exporterCsv).toBeEnabled();
  await expect(page.getByTestId('modifier-ligne-module1')).toHaveCount(0);
  await m.lignes.first().locator('input[type=checkbox]').check();
  await expect(page.getByRole('button', { name: /^Supprimer/ })).toHaveCount(0);
  await m.ligne('Fiche lue Ngoma').getByRole('button', { name: 'Ouvrir' }).click();
  await expect(m.fiche).toBeVisible();
  await expect(page.getByTestId('supprimer-fiche-module1')).toHaveCount(0);
  await expect(page.getByTestId('modifier-fiche-module1')).toHaveCount(0);
});

test.describe('phone layout at 360 px', () => {
  test.use({ viewport: { width: 360, height: 740 } });

  test('short columns, totals row and the row action sheet', async ({ page }) => {
    const m = await demarrerSurModule(page, 'module1');
    await creerReparation(m, 'Téléphone Kimbembe');
    await m.nouveau();
    await m.saisir({ ...REPARATION, nom_client: 'Second Massamba', quantite: '1', prix_unitaire: '9000', montant_verse: '0' });
    await m.enregistrer();
    await expect(m.lignes).toHaveCount(2);

    await expect(m.liste.locator('thead th')).toHaveText(['', 'Réf.', 'Date ▼', 'Total', '⋮']);
    const totaux = page.getByTestId('ligne-totaux-module1');
    await expect(totaux).toContainText('Total (2)');
    await expect(totaux).toContainText(/59[\s\u00a0]000 FCFA/);

    await page.getByRole('button', { name: /^Actions pour REP-/ }).first().click();
    const feuille = page.getByTestId('menu-actions-ligne-module1');
    await expect(feuille).toBeVisible();
    await expect(feuille.getByRole('button')).toHaveText(['Retour', 'Fermer', 'Ouvrir la fiche détaillée', "Modifier l'enregistrement", 'Consulter / PDF A4 interne', 'Imprimer A4', 'Ticket 80 mm', 'Supprimer']);

    // The record viewer fills the phone's screen and leaves the list as it was on closing.
    await page.getByTestId('action-pdf-ligne-module1').click();
    const vue = page.getByTestId('visualiseur-a4-interne');
    await expect(vue).toHaveAttribute('aria-label', 'Visualiseur PDF A4 : Fiche réparation');
    expect(await vue.boundingBox()).toEqual({ x: 0, y: 0, width: 360, height: 740 });
    await page.getByTestId('fermer-apercu').click();
    await expect(vue).toBeHidden();
    await expect(m.liste).toBeVisible();

    await page.getByRole('button', { name: /^Actions pour REP-/ }).first().click();
    await page.getByTestId('action-ouvrir-module1').click();
    await expect(m.fiche).toBeVisible();
    await expect(page.getByTestId('barre-contextuelle-module')).toContainText('Fiche · Fiche réparation');
    await expect(page.getByTestId('pdf-module1')).toHaveText('PDF interne');
    await page.getByTestId('pdf-module1').click();
    await expect(vue).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(m.fiche).toBeVisible();
    await page.getByTestId('btn-fermer-vue-module').click();
    await expect(m.liste).toBeVisible();

    const contacts = new PageModule(page, 'module4');
    await contacts.ouvrir();
    await expect(page.getByTestId('ligne-totaux-module4')).toHaveCount(0);
  });
});
