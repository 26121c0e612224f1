// The report in the real window, on the samples: the dashboard's alerts open its
// lists, a period changes its figures, a listed record opens its detail, and the
// A4 export reads back with poppler.
import { expect, test } from '@playwright/test';
import { execFileSync } from 'node:child_process';

import { atelierDuFichier } from './atelier';
import { creerProprietaire } from './partage';

const fenetre = atelierDuFichier();

/** Amounts are grouped with no-break spaces: compared as plain text. */
const plat = (t: string) => t.replace(/[\u00a0\u202f]/g, ' ');
const texte = async (testId: string) => plat(await fenetre().session.executer<string>(`return document.querySelector('[data-testid="${testId}"]')?.textContent ?? '';`));

test('the samples raise both dashboard alerts; one opens the parts to order in the report', async () => {
  await creerProprietaire(fenetre());
  await fenetre().cliquerTestId('charger-exemples-accueil');
  await fenetre().attendre(`!document.querySelector('[data-testid="charger-exemples-accueil"]')`);
  // Both sample repairs still open were due for pick-up at the end of November 2026.
  await fenetre().attendreTestId('alerte-retard', 30_000);
  expect(await texte('alerte-retard')).toBe('Réparations en retard (2)');
  expect(await texte('alerte-a-commander')).toBe('Pièces à commander (1)');

  await fenetre().cliquerTestId('alerte-a-commander');
  await fenetre().attendreTestId('ecran-rapports');
  await fenetre().attendre(`document.querySelector('[data-testid="rapport-a-commander"] tbody tr[data-reference]')`);
  expect(
    await fenetre().session.executer<string[]>(`return [...document.querySelectorAll('[data-testid="rapport-a-commander"] tbody tr')].map((l) => l.dataset.reference);`),
  ).toEqual(['PCS-ATL-002']);
});

test('November 2026 as a custom period: the cash book totals by hand', async () => {
  await fenetre().session.executer(
    `const choix = document.querySelector('[data-testid="rapport-periode"]');
     Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(choix, 'personnalisee');
     choix.dispatchEvent(new Event('change', { bubbles: true }));`,
  );
  await fenetre().remplirTestId('rapport-du', '01/11/2026');
  await fenetre().remplirTestId('rapport-au', '30/11/2026');
  await fenetre().attendre(`(document.querySelector('[data-testid="rapport-texte-periode"]')?.textContent ?? '').startsWith('Du 01/11/2026 au 30/11/2026')`);
  expect(await texte('rapport-total-encaissements')).toBe('220 000 FCFA');
  expect(await texte('rapport-total-depenses')).toBe('42 000 FCFA');
  expect(await texte('rapport-resultat-net')).toBe('178 000 FCFA');
  expect(await fenetre().session.executer<number>(`return document.querySelectorAll('[data-testid="rapport-retard"] tbody tr[data-reference]').length;`)).toBe(2);
});

test('"Exporter PDF" saves the period\'s A4 report, with its sections and totals', async () => {
  // Back to the top, where the button is, as a user would scroll.
  await fenetre().session.executer('window.scrollTo(0, 0);');
  await fenetre().cliquerTestId('btn-exporter-rapport-pdf');
  await fenetre().attendre(`(document.querySelector('[data-testid="message-rapports"] .talven-alert-texte')?.textContent ?? '').startsWith('Fichier enregistré dans : ')`, 60_000);
  const chemin = (await texte('message-rapports')).replace(/^.*Fichier enregistré dans : /, '').replace(/Fermer$/, '').trim();
  expect(chemin.endsWith('rapport-2026-11-01-2026-11-30.pdf'), chemin).toBe(true);
  expect(execFileSync('pdfinfo', [chemin], { encoding: 'utf8' })).toMatch(/Page size:\s+595\.\d* x 841\.\d* pts \(A4\)/);
  const pdf = plat(execFileSync('pdftotext', [chemin, '-'], { encoding: 'utf8' }));
  for (const attendu of [
    "RAPPORT D'ACTIVITÉ",
    'Du 01/11/2026 au 30/11/2026',
    'CAISSE : ENCAISSEMENTS, DÉPENSES ET RÉSULTAT NET',
    'RÉPARATIONS',
    'APPAREILS RECONDITIONNÉS',
    'PIÈCES DÉTACHÉES',
    'MEILLEURS CLIENTS',
    'Résultat net : 178 000 FCFA',
    'PCS-ATL-002',
  ]) {
    expect(pdf).toContain(attendu);
  }
  // Each chart reached the page as a picture.
  expect(execFileSync('pdfimages', ['-list', chemin], { encoding: 'utf8' }).split('\n').filter((l) => /\bimage\b/.test(l)).length).toBeGreaterThanOrEqual(3);
});

test('a listed record opens its detail in its module', async () => {
  await fenetre().session.executer(`document.querySelector('[data-testid="rapport-retard"] tbody tr[data-reference]').click();`);
  await fenetre().attendreTestId('fiche-module1');
});
