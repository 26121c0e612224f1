import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test } from '@playwright/test';

import { installerProprietaire, navigation } from '../pages/atelier';
import { BONNES_REPONSES, PageFormation } from '../pages/formation';
import { PageModule, REPARATION } from '../pages/module';

const NOM_REPARATIONS = 'Fiches de réparation smartphones et tablettes (écran, batterie, charge)';
const NOM_CONTACTS = 'Répertoire clients atelier, boutiques partenaires et grossistes pièces';

test('practice records stay in training: counted on the card, absent from the dashboard and from the list once back to work', async ({ page }) => {
  await installerProprietaire(page);
  const f = new PageFormation(page);
  await f.ouvrir();
  await expect(f.fiches('module1')).toHaveText('0');

  await f.pratiquer('module1');
  await expect(page.locator('.talven-banner-formation')).toContainText('Mode formation — Données fictives isolées');
  const m = new PageModule(page, 'module1');
  await expect(m.ecran).toBeVisible();
  for (const nom of ['Client Essai A', 'Client Essai B']) {
    await m.nouveau();
    // The training form offers no second way into training.
    await expect(page.getByRole('button', { name: "S'entraîner sur ce formulaire" })).toHaveCount(0);
    await m.saisir({ ...REPARATION, nom_client: nom });
    await m.enregistrer();
    await expect(m.ligne(nom)).toHaveCount(1);
  }

  // Back goes to the training screen, which counts them.
  await page.evaluate(() => window.dispatchEvent(new Event('talven-back')));
  await expect(f.fiches('module1')).toHaveText('2');
  await expect(f.fiches('module2')).toHaveText('0');

  await (await navigation(page)).getByTestId('nav-accueil').click();
  await expect(page.getByTestId('kpi-total-fiches')).toHaveText('0');

  await m.ouvrir();
  await expect(m.lignes).toHaveCount(2);
  await page.getByRole('button', { name: 'Revenir au mode opérationnel' }).click();
  await expect(page.locator('.talven-banner-formation')).toHaveCount(0);
  await expect(m.ecran).toBeVisible();
  await expect(m.lignes).toHaveCount(0);
  await expect(m.ligne('Client Essai A')).toHaveCount(0);
});

test('quiz: incomplete refused with answers kept, 12/20 to retake, then pass all five, the diploma and a certificate PDF', async ({ page }) => {
  await installerProprietaire(page, { identifiant: 'Awa Nkounkou' });
  const f = new PageFormation(page);
  await f.ouvrir();
  await expect(page.getByTestId('progression-formation')).toHaveText(
    'Apprenant : Awa Nkounkou · Progression : 0 module(s) réussi(s) sur 5 (seuil de réussite : 14/20).',
  );
  await expect(f.badge('module1')).toHaveText('À commencer');
  await expect(f.note('module1')).toHaveText('À évaluer');

  await f.repondre('module1', [0, 1, undefined, 0]);
  await expect(f.quiz.getByRole('heading')).toHaveText(`Évaluation vérifiée — ${NOM_REPARATIONS} (notée sur 20)`);
  await expect(f.quiz.locator('legend').first()).toHaveText(`Question 1/5 — Quel objet métier principal gère le module « ${NOM_REPARATIONS} » ?`);
  await f.corriger();
  await expect(f.message).toContainText('Répondez à l\'ensemble des 5 questions avant de valider votre évaluation.');
  await expect(f.quiz.locator('fieldset').nth(1).getByRole('radio').nth(1)).toBeChecked();

  // Two of the five wrong: 3/5.
  await f.repondre('module1', [undefined, 0, 2, undefined, 1]);
  await f.corriger();
  await expect(f.message).toContainText('Note obtenue : 12/20 (3/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.');
  await expect(f.quiz).toHaveCount(0);
  await expect(f.badge('module1')).toHaveText('À reprendre');
  await expect(f.note('module1')).toHaveText('12/20');
  await expect(page.getByTestId('certificat-module1')).toHaveCount(0);

  // "Annuler" forgets the answers.
  await f.repondre('module2', BONNES_REPONSES);
  await f.quiz.getByRole('button', { name: 'Annuler' }).click();
  await expect(f.quiz).toHaveCount(0);
  await page.getByTestId('evaluer-module2').click();
  await expect(f.quiz.getByRole('radio', { checked: true })).toHaveCount(0);
  await f.quiz.getByRole('button', { name: 'Annuler' }).click();

  await f.reussir('module1');
  await expect(f.message).toContainText(`Évaluation réussie pour « ${NOM_REPARATIONS} » : 20/20 (5/5 bonnes réponses). Certificat officiel débloqué !`);
  await expect(page.getByTestId('carte-diplome')).toHaveCount(0);
  await f.reussir('module2', 'module3', 'module4', 'module5');
  await expect(page.getByTestId('progression-formation')).toContainText('5 module(s) réussi(s) sur 5');

  const diplome = page.getByTestId('carte-diplome');
  await expect(diplome).toContainText('Diplôme officiel TALVEN de fin de formation acquis');
  await expect(diplome).toContainText('Tous les 5 modules ont atteint le seuil de 14/20.');
  await diplome.getByRole('button', { name: 'Ouvrir le diplôme officiel TALVEN' }).click();
  await expect(page.getByRole('dialog', { name: 'Titre officiel TALVEN' })).toBeVisible();
  await expect(f.apercu).toContainText('DIPLÔME OFFICIEL TALVEN DE FIN DE FORMATION');
  await expect(f.apercu).toContainText(/Réf\. : DIPL-ATL-\d{4}/);
  await expect(f.apercu).toContainText("TALVEN certifie que Awa Nkounkou a réussi l'intégralité des 5 modules de formation");
  if (process.env.ATELIER_CAPTURES) await f.apercu.screenshot({ path: join(process.env.ATELIER_CAPTURES, 'apercu-diplome.png') });
  await f.apercu.getByRole('button', { name: 'Fermer' }).click();
  await expect(f.apercu).toHaveCount(0);

  await page.getByTestId('certificat-module4').click();
  await expect(f.apercu).toContainText('Certificat de réussite TALVEN');
  await expect(f.apercu).toContainText(`a réussi le module « ${NOM_CONTACTS} »`);
  const reference = ((await f.apercu.getByText(/CERT-ATL-MODULE4-\d{4}/).first().textContent()) ?? '').match(/CERT-ATL-MODULE4-\d{4}/)?.[0] ?? '';
  expect(reference).not.toBe('');
  if (process.env.ATELIER_CAPTURES) await f.apercu.screenshot({ path: join(process.env.ATELIER_CAPTURES, 'apercu-certificat.png') });
  const { nom, octets } = await f.telechargerTitre();
  expect(nom).toBe(`Certificat-TALVEN-${reference}.pdf`);
  await expect(f.message).toHaveText(new RegExp(`Fichier « Certificat-TALVEN-${reference}\\.pdf » téléchargé\\.`));

  const dossier = mkdtempSync(join(tmpdir(), 'atelier-titre-e2e-'));
  try {
    const chemin = join(dossier, nom);
    writeFileSync(chemin, octets);
    const lancer = (outil: string, ...args: string[]) => execFileSync(outil, args, { encoding: 'utf8' });
    expect(lancer('qpdf', '--check', chemin)).toContain('No syntax or stream encoding errors found');
    const polices = lancer('pdffonts', chemin).split('\n').slice(2).filter(Boolean);
    expect(polices.length).toBeGreaterThan(0);
    for (const l of polices) expect(l).toMatch(/^[A-Z]{6}\+Roboto-\S+\s.*\byes\s+yes\s+yes\b/);
    const texte = lancer('pdftotext', '-layout', chemin, '-').replace(/\s+/g, ' ');
    for (const attendu of ['Awa Nkounkou', NOM_CONTACTS, '20/20', `Réf. : ${reference}`]) expect(texte).toContain(attendu);
    if (process.env.ATELIER_CAPTURES) writeFileSync(join(process.env.ATELIER_CAPTURES, nom), octets);
  } finally {
    rmSync(dossier, { recursive: true, force: true });
  }
});
