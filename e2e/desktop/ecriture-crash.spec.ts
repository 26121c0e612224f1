// The real window killed (SIGKILL, every WebKit process with it) in the middle
// of a CSV import (lots of lines, one transaction each) or of a group delete,
// several times over: after each restart every record and its journal entry
// are both there or both absent, an import's lines are in from the file's start
// with no gap, and the chain still verifies.
import { expect, test } from '@playwright/test';

import { AtelierBureau } from './atelier';

test.describe.configure({ mode: 'serial' });
test.setTimeout(300_000);

const PIN = '481357';
const TOURS = 6;
const LIGNES_IMPORT = 1200;

let atelier: AtelierBureau;

test.beforeAll(async () => {
  atelier = await AtelierBureau.demarrer();
});

test.afterAll(async () => {
  await atelier?.arreter();
});

const present = (testId: string) => `document.querySelector('[data-testid="${testId}"]') !== null`;

async function deverrouiller(): Promise<void> {
  await atelier.attendre(present('ecran-connexion'));
  await atelier.saisirTestId('login-pin', PIN);
  await atelier.cliquerTestId('bouton-deverrouiller');
  await atelier.attendre(present('accueil'));
}

async function ouvrirReparations(): Promise<void> {
  await atelier.cliquerTestId('nav-module1');
  await atelier.attendre(present('module-module1'));
}

/** The CSV import writes one record and one journal entry per line, a few hundred lines per transaction. */
async function lancerImport(lignes: number, tour: number): Promise<void> {
  const csv = ['nom_client;modele_appareil;quantite;prix_unitaire;montant_verse']
    .concat(Array.from({ length: lignes }, (_, i) => `Crash ${tour}-${i};Itel A70;1;1000;0`))
    .join('\r\n');
  await atelier.session.executer(
    `const entree = document.querySelector('[data-testid="csv-import-module1"] input');
     const dt = new DataTransfer();
     dt.items.add(new File([arguments[0]], 'rafale.csv', { type: 'text/csv' }));
     entree.files = dt.files;
     entree.dispatchEvent(new Event('change', { bubbles: true }));`,
    [csv],
  );
}

async function lancerSuppressionGroupee(): Promise<boolean> {
  const lignes = await atelier.session.executer<number>(`return document.querySelectorAll('[data-testid="liste-module1"] tbody tr').length;`);
  if (lignes === 0) return false;
  await atelier.session.executer(`document.querySelector('[data-testid="liste-module1"] thead input[type="checkbox"]').click();`);
  await atelier.session.executer(
    `[...document.querySelectorAll('button')].find((b) => b.textContent.startsWith('Supprimer ('))?.click();`,
  );
  await atelier.attendre(present('confirmer-suppression'));
  await atelier.session.executer(`document.querySelector('[data-testid="confirmer-suppression"]').click();`);
  return true;
}

interface Etat {
  ids: string[];
  /** `nom_client` by record id. */
  noms: Record<string, string>;
  /** In journal order. */
  journal: { action: string; cible: string; details: string }[];
  /** The record counts kept beside the records for the dashboard. */
  comptes?: Record<string, { fiches: number; formation: number }>;
}

/** Straight from IndexedDB, without the application's code in between. */
function lireStockage(): Promise<Etat> {
  return atelier.session.executerAsync<Etat>(
    `const fini = arguments[arguments.length - 1];
     const ouverture = indexedDB.open('talven_com_talven_atelier_mobile');
     ouverture.onerror = () => fini({ ids: [], noms: {}, journal: [] });
     ouverture.onsuccess = () => {
       const db = ouverture.result;
       const tx = db.transaction(['reparations_atelier', 'journal', 'meta'], 'readonly');
       const fiches = tx.objectStore('reparations_atelier').getAll();
       const journal = tx.objectStore('journal').getAll();
       const comptes = tx.objectStore('meta').get('comptes_fiches');
       tx.oncomplete = () => {
         const entrees = journal.result.sort((a, b) => (a.horodatage < b.horodatage ? -1 : a.horodatage > b.horodatage ? 1 : a.id < b.id ? -1 : 1));
         fini({
           ids: fiches.result.map((f) => f.id),
           noms: Object.fromEntries(fiches.result.map((f) => [f.id, f.nom_client])),
           journal: entrees.map((e) => ({ action: e.action, cible: e.cible, details: e.details })),
           comptes: comptes.result?.valeur,
         });
         db.close();
       };
     };`,
  );
}

function verifierCoherence(etat: Etat): void {
  const creations = new Set(
    etat.journal.filter((e) => e.action === 'CREATION' && e.cible.startsWith('reparations_atelier:')).map((e) => e.cible.slice('reparations_atelier:'.length)),
  );
  const supprimees = etat.journal
    .filter((e) => e.action === 'SUPPRESSION_GROUPEE' && e.cible === 'reparations_atelier')
    .reduce((n, e) => n + Number(e.details.replace('nb=', '')), 0);
  // No record without its entry; no entry whose record vanished outside a journalled delete.
  expect(etat.ids.filter((id) => !creations.has(id))).toEqual([]);
  expect(etat.ids.length).toBe(creations.size - supprimees);
  // The counts are written in the same transactions: a kill never leaves them apart from the records.
  expect(etat.comptes?.reparations_atelier).toEqual({ fiches: etat.ids.length, formation: 0 });
}

/** The lines of one interrupted import that went in: the file's first k, journalled in file order. */
function verifierOrdreImport(etat: Etat, tour: number): number {
  const prefixe = `Crash ${tour}-`;
  const indices = etat.journal
    .filter((e) => e.action === 'CREATION' && e.cible.startsWith('reparations_atelier:'))
    .map((e) => etat.noms[e.cible.slice('reparations_atelier:'.length)])
    .filter((nom) => nom?.startsWith(prefixe))
    .map((nom) => Number(nom.slice(prefixe.length)));
  expect(indices).toEqual(indices.map((_, i) => i));
  return indices.length;
}

test('set-up in the window', async () => {
  await atelier.attendre(present('ecran-assistant'));
  await atelier.saisirTestId('champ-pin', PIN);
  await atelier.cliquerTestId('bouton-creer-proprietaire');
  await atelier.attendre(present('accueil'));
});

test('kills during saves and group deletes leave records and journal in step', async () => {
  let tues = 0;
  const importees: number[] = [];
  for (let tour = 0; tour < TOURS; tour++) {
    await ouvrirReparations();
    const avant = (await lireStockage()).ids.length;
    const suppression = tour % 3 === 2 && (await lancerSuppressionGroupee());
    if (!suppression) {
      await lancerImport(LIGNES_IMPORT, tour);
      // Mid-import: once a random number of lines has landed, the last lots still to come.
      const seuil = avant + 1 + Math.floor(Math.random() * (LIGNES_IMPORT - 400));
      const fin = Date.now() + 30_000;
      while ((await lireStockage()).ids.length < seuil && Date.now() < fin) await new Promise((r) => setTimeout(r, 20));
    }
    // A delete is one short transaction: kill within moments of the click, before or after its commit.
    await new Promise((r) => setTimeout(r, Math.random() * (suppression ? 400 : 60)));
    await atelier.tuerEtRelancer();
    tues++;
    await deverrouiller();
    const etat = await lireStockage();
    verifierCoherence(etat);
    if (!suppression) importees.push(verifierOrdreImport(etat, tour));
    await atelier.cliquerTestId('nav-journal');
    await atelier.cliquerTestId('btn-verifier-journal');
    await atelier.attendre(
      `/^Chaîne SHA-256 intacte \\(${etat.journal.length} entrées\\)\\.$/.test(document.querySelector('[data-testid="resultat-journal"]')?.textContent ?? '')`,
    );
  }
  expect(tues).toBe(TOURS);
  // The imports did write, and some were cut short: the kills were neither all before the first lot nor all after the last.
  expect(importees.some((n) => n > 0)).toBe(true);
  expect(importees.some((n) => n < LIGNES_IMPORT)).toBe(true);
});
