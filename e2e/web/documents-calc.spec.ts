// The CSV export as a spreadsheet user meets it: the file the page saves, opened by
// LibreOffice Calc (headless), saved as a workbook and back to CSV, keeps its accented
// headers and values; that file, imported into an empty module, recreates the records
// with their totals worked out again.
import { expect, test } from '@playwright/test';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { demarrerSurModule, REPARATION } from '../pages/module';

// Separator ";", text in double quotes, UTF-8, from line 1: what Calc's import dialog shows for our files.
const OPTIONS_CSV = '59,34,76,1';

const FICHES = [
  { nom_client: 'Client Calc Mabiala', quantite: '4', prix_unitaire: '12500', montant_verse: '20000' },
  { nom_client: 'Client Calc; Okemba', quantite: '2', prix_unitaire: '7500', montant_verse: '0' },
];
const TOTAUX = [
  { total: '50000', reste: '30000' },
  { total: '15000', reste: '15000' },
];

/** An amount as the list shows it, thousands apart. */
const milliers = (n: string) => new RegExp(`^${n.replace(/\B(?=(\d{3})+$)/g, '[\\s\\u00a0\\u202f]')}\\b`);

let dossier: string;

test.beforeAll(() => {
  dossier = mkdtempSync(join(tmpdir(), 'talven-calc-'));
});

test.afterAll(() => {
  rmSync(dossier, { recursive: true, force: true });
});

/** One conversion by LibreOffice, on a profile of its own so that parallel runs never share one. */
function convertir(fichier: string, vers: string, sortie: string, filtreEntree?: string): void {
  mkdirSync(sortie, { recursive: true });
  execFileSync(
    'soffice',
    [
      `-env:UserInstallation=${pathToFileURL(join(dossier, 'profil')).href}`,
      '--headless',
      ...(filtreEntree ? [`--infilter=${filtreEntree}`] : []),
      '--convert-to',
      vers,
      '--outdir',
      sortie,
      fichier,
    ],
    { stdio: 'pipe', timeout: 120_000 },
  );
}

/** Lines of cells of a file without line breaks inside cells (ours has none here). */
function cellules(texte: string): string[][] {
  return texte
    .replace(/^\uFEFF/, '')
    .split(/\r?\n/)
    .filter((l) => l !== '')
    .map((l) => (l.match(/("([^"]|"")*"|[^;]*)(;|$)/g) ?? []).filter((c) => c !== '').map((c) => c.replace(/;$/, '').replace(/^"(.*)"$/s, '$1').replace(/""/g, '"')));
}

test('a CSV export goes through LibreOffice Calc and back into an empty module intact', async ({ page, browser }) => {
  test.setTimeout(240_000);
  const m = await demarrerSurModule(page, 'module1');
  for (const fiche of FICHES) {
    await m.nouveau();
    await m.saisir({ ...REPARATION, ...fiche });
    await m.enregistrer();
    await expect(m.message).toContainText('Enregistrement créé avec succès.');
  }
  const { nom, texte } = await m.telechargerCsv();
  const exporte = join(dossier, nom);
  writeFileSync(exporte, texte, 'utf8');

  // Date columns read as text, as the program writes them: Calc would otherwise take a
  // day of 12 or less for a month and write the year back with two digits.
  const enTete = cellules(texte)[0];
  const colonnesDates = enTete.flatMap((libelle, i) => (libelle.startsWith('Date') ? [`${i + 1}/2`] : [])).join('/');
  convertir(exporte, 'xlsx', join(dossier, 'classeur'), `CSV:${OPTIONS_CSV},${colonnesDates}`);
  const classeur = join(dossier, 'classeur', nom.replace(/\.csv$/, '.xlsx'));
  convertir(classeur, `csv:Text - txt - csv (StarCalc):${OPTIONS_CSV}`, join(dossier, 'retour'));
  const retour = readFileSync(join(dossier, 'retour', nom), 'utf8');

  const avant = cellules(texte);
  const apres = cellules(retour);
  expect(apres[0]).toEqual(avant[0]);
  const colonne = (libelle: string) => avant[0].indexOf(libelle);
  expect(colonne('Date dépôt')).toBeGreaterThanOrEqual(0);
  expect(colonne('Reste au retrait')).toBeGreaterThanOrEqual(0);
  // Every cell of every record comes back as it left, dates as text and amounts as numbers alike.
  expect(apres.slice(1)).toEqual(avant.slice(1));
  const lignes = apres.slice(1).sort((a, b) => a[colonne('Nom du client')].localeCompare(b[colonne('Nom du client')]));
  for (const [i, ligne] of lignes.entries()) {
    expect(ligne[colonne('Date dépôt')]).toMatch(/^\d{2}\/\d{2}\/\d{4}$/);
    expect(ligne[colonne('Nom du client')]).toBe(FICHES[i].nom_client);
    expect(ligne[colonne('Total réparation')]).toBe(TOTAUX[i].total);
    expect(ligne[colonne('Reste au retrait')]).toBe(TOTAUX[i].reste);
  }

  // Computed cells overwritten in the spreadsheet do not survive the import: the module works them out again.
  const faux = retour
    .split('\n')
    .map((l, i) => {
      if (i === 0 || l.trim() === '') return l;
      const c = cellules(l)[0];
      c[colonne('Total réparation')] = '1';
      c[colonne('Reste au retrait')] = '1';
      return c.map((v) => (/[;"]/.test(v) ? `"${v.replace(/"/g, '""')}"` : v)).join(';');
    })
    .join('\n');

  const autre = await (await browser.newContext()).newPage();
  const vide = await demarrerSurModule(autre, 'module1');
  await vide.choisirCsv(nom, faux);
  await expect(vide.message).toContainText('2 ligne(s) importée(s) depuis le fichier CSV.');
  await expect(vide.compte).toHaveText('2 éléments');
  for (const [i, fiche] of FICHES.entries()) {
    const cellulesLigne = vide.ligne(fiche.nom_client).locator('td');
    // Cells after the selection box: N° fiche, date, customer, model, total, balance.
    await expect(cellulesLigne.nth(3)).toHaveText(fiche.nom_client);
    await expect(cellulesLigne.nth(5)).toContainText(milliers(TOTAUX[i].total));
    await expect(cellulesLigne.nth(6)).toContainText(milliers(TOTAUX[i].reste));
  }
  await autre.context().close();
});
