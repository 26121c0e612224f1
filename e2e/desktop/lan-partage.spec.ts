// The owner's window with its real LAN server: sharing on with the usual
// ports taken, a scripted collaborator joins, logs in and changes records,
// the owner sees the changes and their journal entries, revokes the device,
// then stops sharing.
import { expect, test } from '@playwright/test';
import { randomUUID } from 'node:crypto';
import { createServer, type Server } from 'node:net';

import { AtelierBureau } from './atelier';
import { CollaborateurHttp } from './collaborateur-http';
import { activerPartage, creerCollaborateur, creerProprietaire, present } from './partage';

test.describe.configure({ mode: 'serial' });

const T = 'reparations_atelier';
const COLLAB = { nom: 'Kofi Mensah', identifiant: 'kofi', motDePasse: 'atelier-kofi', pin: '246810', role: 'gestionnaire' };

let atelier: AtelierBureau;
let occupes: Server[] = [];
let collaborateur: CollaborateurHttp;
let codeInvitation = '';
let idSupprime = '';
let ficheSupprimee = '';
const idCree = randomUUID();

const texte = (selecteur: string) =>
  atelier.session.executer<string>(`return document.querySelector(arguments[0])?.textContent ?? '';`, [selecteur]);

/** Holds ports the way another program would, so that the server must look elsewhere. */
async function occuper(port: number): Promise<Server | null> {
  const serveur = createServer();
  return new Promise((fini) => {
    serveur.once('error', () => fini(null)); // already taken by someone else: taken all the same
    serveur.listen(port, '0.0.0.0', () => fini(serveur));
  });
}

test.beforeAll(async () => {
  atelier = await AtelierBureau.demarrer();
  for (let port = 47820; port <= 47829; port++) {
    const s = await occuper(port);
    if (s) occupes.push(s);
  }
});

test.afterAll(async () => {
  await Promise.all(occupes.map((s) => new Promise((fini) => s.close(fini))));
  occupes = [];
  await atelier?.arreter();
});

test('the owner sets up, loads the samples and creates a manager with an invitation', async () => {
  await creerProprietaire(atelier);
  await atelier.cliquerTestId('charger-exemples-accueil');
  await atelier.attendre(`!document.querySelector('[data-testid="charger-exemples-accueil"]')`);

  codeInvitation = await creerCollaborateur(atelier, COLLAB);
  expect(await atelier.texteTestId('badge-serveur-wifi')).toBe('Serveur Wi-Fi arrêté');
  expect(codeInvitation).toMatch(/^\d{6}$/);
  expect(await atelier.texteTestId('lien-invitation-genere')).toBe('talven://app/rejoindre-equipe?invite=' + codeInvitation);
  expect(await atelier.session.executer<string>(`return document.querySelector('[data-testid="qr-invitation-wifi"]').getAttribute('alt');`)).toBe(
    'QR Code invitation ' + codeInvitation,
  );
});

test('switching sharing on with ports 47820–47829 taken shows another port; the invitation link follows the server', async () => {
  const adresse = await activerPartage(atelier);
  const port = Number(new URL(adresse).port);
  expect(port).toBeGreaterThan(0);
  expect(port < 47820 || port > 47829).toBe(true);
  await atelier.attendre(`document.querySelector('[data-testid="message-equipe"]')?.textContent.includes(${JSON.stringify('Partage Wi-Fi local actif sur ' + adresse + '.')})`, 3_000);
  expect(await atelier.texteTestId('lien-invitation-genere')).toBe(adresse + '/rejoindre-equipe?invite=' + codeInvitation);
  expect(await texte('[data-testid="appareils-wifi"] h3')).toBe('Appareils secondaires connectés (0)');
  collaborateur = new CollaborateurHttp(adresse);
});

test('a collaborator joins, logs in, sends an upsert and a delete; the owner sees both within a cycle, journalled by the collaborator', async () => {
  const login = await collaborateur.rejoindreEtConnecter(codeInvitation, COLLAB.identifiant, COLLAB.pin, COLLAB.motDePasse, 'Téléphone Kofi');
  expect(login.statut).toBe(200);
  const snap = await collaborateur.snapshot();
  expect(snap.statut).toBe(200);
  const fiches = (snap.corps.tables as Record<string, Record<string, unknown>[]>)[T];
  expect(fiches.length).toBeGreaterThan(1);
  idSupprime = String(fiches[0].id);
  ficheSupprimee = String(fiches[0].numero_fiche);

  const cree = await collaborateur.upsert(T, {
    id: idCree,
    numero_fiche: 'REP-WIFI-0001',
    nom_client: 'Client Wi-Fi Kofi',
    modele_appareil: 'Galaxy A54',
    statut: 'Reçu',
  });
  expect(cree.statut).toBe(200);
  expect((await collaborateur.supprimer(T, idSupprime)).statut).toBe(200);

  // The device table shows the session (the pull brings the server's list).
  await atelier.attendre(`document.querySelector('[data-testid="table-appareils-wifi"] tr[data-identifiant="kofi"]') !== null`, 8_000);
  expect(await texte('[data-testid="table-appareils-wifi"] tbody tr')).toContain('Kofi Mensah (kofi)');
  expect(await texte('[data-testid="table-appareils-wifi"] tbody tr')).toContain('Gestionnaire');
  expect(await texte('[data-testid="table-appareils-wifi"] tbody tr')).toContain('Téléphone Kofi');

  await atelier.cliquerTestId('nav-module1');
  await atelier.attendre(`document.querySelector('main')?.textContent.includes('Client Wi-Fi Kofi')`, 5_000);
  expect(await texte('main')).not.toContain(ficheSupprimee);

  await atelier.cliquerTestId('nav-journal');
  await atelier.attendre(present('ecran-journal'));
  await atelier.attendre(`document.querySelector('[data-testid="ecran-journal"] tbody')?.textContent.includes('SUPPRESSION_GROUPEE')`, 5_000);
  const lignes = await atelier.session.executer<string[][]>(
    `return [...document.querySelectorAll('[data-testid="ecran-journal"] tbody tr')].map((tr) => [...tr.querySelectorAll('td')].slice(1, 4).map((td) => td.textContent));`,
  );
  expect(lignes).toContainEqual(['kofi', 'CREATION', `${T}:${idCree}`]);
  expect(lignes).toContainEqual(['kofi', 'SUPPRESSION_GROUPEE', T]);
});

test('revoking the device removes its row at once and its next request is refused', async () => {
  await atelier.cliquerTestId('nav-equipe');
  await atelier.attendre(`document.querySelector('[data-testid="table-appareils-wifi"] tr[data-identifiant="kofi"] button') !== null`);
  await atelier.session.cliquer(await atelier.session.trouver('[data-testid="table-appareils-wifi"] tr[data-identifiant="kofi"] button'));
  await atelier.attendre(`document.querySelector('[data-testid="table-appareils-wifi"]') === null`, 3_000);
  expect(await texte('[data-testid="appareils-wifi"] h3')).toBe('Appareils secondaires connectés (0)');
  await atelier.attendre(`document.querySelector('[data-testid="message-equipe"]')?.textContent.includes('Appareil « kofi (Téléphone Kofi) » déconnecté et révoqué immédiatement.')`, 3_000);
  const refus = await collaborateur.snapshot();
  expect(refus.statut).toBe(401);
  expect(refus.corps.erreur).toBe('Session révoquée par le Propriétaire.');
});

test('stopping sharing journals ARRET_WIFI_LOCAL and the server stops answering', async () => {
  await atelier.cliquerTestId('btn-toggle-wifi');
  await atelier.attendre(`document.querySelector('[data-testid="badge-serveur-wifi"]')?.textContent === 'Serveur Wi-Fi arrêté'`);
  await atelier.attendre(
    `document.querySelector('[data-testid="message-equipe"]')?.textContent.includes('Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.')`,
    3_000,
  );
  await atelier.cliquerTestId('nav-journal');
  await atelier.attendre(`document.querySelector('[data-testid="ecran-journal"] tbody')?.textContent.includes('ARRET_WIFI_LOCAL')`, 5_000);
  const lignes = await atelier.session.executer<string[][]>(
    `return [...document.querySelectorAll('[data-testid="ecran-journal"] tbody tr')].map((tr) => [...tr.querySelectorAll('td')].slice(1, 4).map((td) => td.textContent));`,
  );
  expect(lignes[0]).toEqual(['proprietaire', 'ARRET_WIFI_LOCAL', 'serveur_lan']);
  await expect(collaborateur.appeler('GET', '/api/wifi/info')).rejects.toThrow();
});
