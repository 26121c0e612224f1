// The journal's anchor outside the store, in the real window: written by the
// host under LOCALAPPDATA after each append; a store emptied behind the
// application's back is met with the erased-data screen, not the set-up; a
// corrupted anchor is named by the journal check and the owner re-anchors.
import { expect, test } from '@playwright/test';
import { readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { atelierDuFichier, presentTestId } from './atelier';

test.setTimeout(180_000);
const atelier = atelierDuFichier();
const PIN = '481357';

const fichierAncre = () => join(atelier().localAppData, 'TALVEN', 'ancre_journal.json');
const lireAncre = () => JSON.parse(readFileSync(fichierAncre(), 'utf8')) as { longueur: number; hash: string; base: string; ancre_le: string };

async function attendreAncre(longueur: number): Promise<void> {
  const longueurLue = () => {
    try {
      return lireAncre().longueur;
    } catch {
      return -1;
    }
  };
  await expect.poll(longueurLue, { timeout: 20_000 }).toBe(longueur);
}

async function creerProprietaire(): Promise<void> {
  await atelier().attendre(presentTestId('ecran-assistant'));
  await atelier().saisirTestId('champ-pin', PIN);
  await atelier().cliquerTestId('bouton-creer-proprietaire');
  await atelier().attendre(presentTestId('accueil'));
}

async function deverrouiller(): Promise<void> {
  await atelier().attendre(presentTestId('ecran-connexion'));
  await atelier().saisirTestId('login-pin', PIN);
  await atelier().cliquerTestId('bouton-deverrouiller');
  await atelier().attendre(presentTestId('accueil'));
}

const PHRASE = 'phrase secrète';
let sauvegarde = { nom: '', texte: '' };

async function effacerLaBase(): Promise<ReturnType<typeof lireAncre>> {
  // The web view's data removed while the application is closed: the anchor stays.
  await atelier().session.fermer();
  const avant = lireAncre();
  rmSync(join(atelier().localAppData, 'TALVEN', 'webview'), { recursive: true, force: true });
  await atelier().ouvrir();
  await atelier().attendre(presentTestId('ecran-donnees-effacees'));
  return avant;
}

async function longueurJournal(): Promise<number> {
  return atelier().session.executerAsync<number>(
    `const fin = arguments[arguments.length - 1];
     const r = indexedDB.open('talven_com_talven_atelier_mobile');
     r.onsuccess = () => {
       const q = r.result.transaction('journal').objectStore('journal').count();
       q.onsuccess = () => { fin(q.result); r.result.close(); };
     };`,
  );
}

test("l'ancre suit le journal et sa tête, hors de la base", async () => {
  await creerProprietaire();
  await atelier().cliquerTestId('charger-exemples-accueil');
  await atelier().attendre(`document.querySelector('[data-testid="kpi-total-fiches"]')?.textContent.includes('15')`);
  await attendreAncre(2);
  const tete = await atelier().session.executerAsync<string>(
    `const fin = arguments[arguments.length - 1];
     const r = indexedDB.open('talven_com_talven_atelier_mobile');
     r.onsuccess = () => {
       const q = r.result.transaction('journal').objectStore('journal').index('horodatage').openCursor(null, 'prev');
       q.onsuccess = () => { fin(q.result.value.hash_courant); r.result.close(); };
     };`,
  );
  expect(lireAncre().hash).toBe(tete);
  // A backup to come back to.
  await atelier().cliquerTestId('bouton-parametres');
  await atelier().cliquerTestId('btn-exporter-sauvegarde');
  await atelier().saisirTestId('input-phrase-sauvegarde', PHRASE);
  await atelier().cliquerTestId('confirmer-sauvegarde');
  await atelier().attendre(`document.querySelector('[data-testid="message-parametres"]')?.textContent.includes('créée')`, 60_000);
  const dossier = join(atelier().userProfile, 'Documents', 'TALVEN Atelier Mobile Pro');
  const nom = readdirSync(dossier).find((n) => n.startsWith('atl-sauvegarde-'))!;
  sauvegarde = { nom, texte: readFileSync(join(dossier, nom), 'utf8') };
});

test("une base vidée derrière l'application propose la restauration au lieu de l'assistant, et la restauration réancre", async () => {
  const avant = await effacerLaBase();
  const message = await atelier().texteTestId('message-donnees-effacees');
  expect(message).toMatch(/^Les données locales de cet ordinateur ont été effacées ou remplacées : le \d\d\/\d\d\/\d{4} à \d\d:\d\d, le journal comptait 2 entrée\(s\)\./);
  expect(await atelier().session.executer<boolean>(`return ${presentTestId('ecran-assistant')};`)).toBe(false);
  // Nothing was overwritten by merely looking.
  expect(lireAncre()).toEqual(avant);
  await atelier().session.executer(
    `const entree = document.querySelector('[data-testid="input-restaurer-effacees"]');
     const dt = new DataTransfer();
     dt.items.add(new File([arguments[0]], arguments[1], { type: 'application/json' }));
     entree.files = dt.files;
     entree.dispatchEvent(new Event('change', { bubbles: true }));`,
    [sauvegarde.texte, sauvegarde.nom],
  );
  await atelier().attendre(presentTestId('modal-sauvegarde'));
  await atelier().saisirTestId('input-phrase-sauvegarde', PHRASE);
  await atelier().cliquerTestId('confirmer-sauvegarde');
  // Backups hold no accounts: the set-up follows, on the restored records.
  await creerProprietaire();
  await atelier().attendre(`document.querySelector('[data-testid="kpi-total-fiches"]')?.textContent.includes('15')`);
  await attendreAncre(3);
  expect(lireAncre().base).not.toBe(avant.base);
});

test("repartir d'une base vide est un choix explicite, journalisé et réancré", async () => {
  await effacerLaBase();
  await atelier().cliquerTestId('btn-repartir-vide');
  await atelier().cliquerTestId('btn-confirmer-repartir-vide');
  await creerProprietaire();
  await attendreAncre(2);
  expect(await longueurJournal()).toBe(2);
});
test("une ancre abîmée est nommée par la vérification, rien n'est perdu, le propriétaire réancre", async () => {
  // Damaged while the application is closed, once every anchoring has landed.
  await atelier().session.fermer();
  writeFileSync(fichierAncre(), '{"base": "ab", "longu');
  await atelier().ouvrir();
  await deverrouiller();
  await atelier().cliquerTestId('nav-journal');
  await atelier().attendre(presentTestId('ecran-journal'));
  await atelier().cliquerTestId('btn-verifier-journal');
  await atelier().attendre(presentTestId('alerte-ancre-journal'));
  expect(await atelier().texteTestId('alerte-ancre-journal')).toContain(
    "L'ancre du journal, gardée hors de la base, est illisible (contenu invalide). Aucune donnée n'est perdue",
  );
  expect(await atelier().texteTestId('resultat-journal')).toBe('Chaîne SHA-256 intacte (2 entrées).');
  // The damaged file stays as it was until the owner acts.
  expect(readFileSync(fichierAncre(), 'utf8')).toBe('{"base": "ab", "longu');
  await atelier().cliquerTestId('btn-reancrer-journal');
  await attendreAncre(3);
  expect(await atelier().texteTestId('resultat-journal')).toBe('Journal réancré sur son état actuel.');
  await atelier().cliquerTestId('btn-verifier-journal');
  await atelier().attendre(`document.querySelector('[data-testid="resultat-journal"]')?.textContent === 'Chaîne SHA-256 intacte (3 entrées).'`);
  expect(await atelier().session.executer<boolean>(`return ${presentTestId('alerte-ancre-journal')};`)).toBe(false);
});
