// The real window: owner set-up, manual lock, wrong then right PIN, and a
// restart of the application that asks for the PIN again.
import { expect, test } from '@playwright/test';

import { AtelierBureau } from './atelier';

test.describe.configure({ mode: 'serial' });

let atelier: AtelierBureau;

test.beforeAll(async () => {
  atelier = await AtelierBureau.demarrer();
});

test.afterAll(async () => {
  await atelier?.arreter();
});

const present = (testId: string) => `document.querySelector('[data-testid="${testId}"]') !== null`;
const texte = (selecteur: string) =>
  atelier.session.executer<string>(`return document.querySelector(arguments[0])?.textContent ?? '';`, [selecteur]);

async function saisir(testId: string, valeur: string): Promise<void> {
  const champ = await atelier.session.trouver(`[data-testid="${testId}"]`);
  await atelier.session.saisir(champ, valeur);
}

async function cliquer(testId: string): Promise<void> {
  await atelier.session.cliquer(await atelier.session.trouver(`[data-testid="${testId}"]`));
}

test('set-up in the window opens the dashboard with the session stored', async () => {
  await atelier.attendre(present('ecran-assistant'));
  await saisir('champ-pin', '4a8b1357');
  expect(await atelier.session.executer<string>(`return document.querySelector('[data-testid="champ-pin"]').value;`)).toBe('481357');
  await cliquer('bouton-creer-proprietaire');
  await atelier.attendre(present('accueil'));
  expect(await texte('[data-testid="accueil"] h1')).toBe('Tableau de bord — Mon Entreprise');
  expect(await atelier.session.executer<string | null>(`return sessionStorage.getItem('talven-session-uid');`)).toMatch(/^[0-9a-f-]{36}$/);
});

test('the padlock locks; a wrong PIN is refused and emptied, the right one unlocks', async () => {
  await cliquer('bouton-verrouiller');
  await atelier.attendre(present('ecran-connexion'));
  expect(await texte('.talven-raison-verrou')).toBe('Session verrouillée manuellement.');
  await saisir('login-pin', '000000');
  await cliquer('bouton-deverrouiller');
  await atelier.attendre(`document.querySelector('[role="alert"]')?.textContent === 'Code PIN incorrect. Veuillez réessayer.'`);
  expect(await atelier.session.executer<string>(`return document.querySelector('[data-testid="login-pin"]').value;`)).toBe('');
  await saisir('login-pin', '481357');
  await cliquer('bouton-deverrouiller');
  await atelier.attendre(present('accueil'));
});

test('closing and restarting the application asks for the PIN, data kept', async () => {
  await atelier.redemarrer();
  await atelier.attendre(present('ecran-connexion'));
  expect(await texte('.talven-raison-verrou')).toBe('Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.');
  await saisir('login-pin', '481357');
  await cliquer('bouton-deverrouiller');
  await atelier.attendre(present('accueil'));
});

test('the journal check runs in the window and counts every entry', async () => {
  await cliquer('nav-journal');
  await atelier.attendre(present('ecran-journal'));
  await cliquer('btn-verifier-journal');
  await atelier.attendre(`/^Chaîne SHA-256 intacte \\(\\d+ entrées\\)\\.$/.test(document.querySelector('[data-testid="resultat-journal"]')?.textContent ?? '')`);
});
