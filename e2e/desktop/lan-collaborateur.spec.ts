// Two parties, real everything: the owner's desktop window with its LAN
// server, and a phone-sized Chromium that opens the invitation link over the
// LAN address (plain HTTP, no secure context). The phone joins, creates a
// repair, keeps working while sharing is off, replays its queue when sharing
// comes back, settles a stale edit from the conflict dialog, and is sent back
// to the join screen when the owner revokes it.
import { chromium, expect, test, type Browser, type Page } from '@playwright/test';

import { CHROMIUM_ARGS } from '../../playwright.config';
import { PageModule, REPARATION } from '../pages/module';
import { AtelierBureau } from './atelier';
import { activerPartage, creerCollaborateur, creerProprietaire, lireTable, present } from './partage';

test.describe.configure({ mode: 'serial' });

const T = 'reparations_atelier';
const COLLAB = { nom: 'Kofi Mensah', identifiant: 'kofi', motDePasse: 'atelier-kofi', pin: '246810', role: 'gestionnaire' };
const NOUVEAU = { motDePasse: 'perso-kofi-2026', pin: '135790' };
const ANDROID = 'Mozilla/5.0 (Linux; Android 13; SM-A546B) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';
/** Four PBKDF2 runs of 600,000 iterations on a slow shared machine. */
const DELAI_CONNEXION = 60_000;
/** The phone synchronises every 4 s; the owner pulls every 2 s. */
const DELAI_SYNCHRO = 15_000;

let atelier: AtelierBureau;
let navigateur: Browser;
let telephone: Page;
let adresse = '';
let code = '';

type Fiche = Record<string, unknown>;

const texteBureau = (selecteur: string) =>
  atelier.session.executer<string>(`return document.querySelector(arguments[0])?.textContent ?? '';`, [selecteur]);

/** The owner's repairs as stored in the window's IndexedDB. */
async function fichesProprietaire(): Promise<Fiche[]> {
  return lireTable<Fiche>(atelier, T);
}

async function attendreFicheProprietaire(test: (f: Fiche) => boolean, delai = DELAI_SYNCHRO): Promise<Fiche> {
  const fin = Date.now() + delai;
  for (;;) {
    const f = (await fichesProprietaire()).find(test);
    if (f) return f;
    if (Date.now() > fin) throw new Error('Fiche attendue absente du poste propriétaire');
    await new Promise((r) => setTimeout(r, 250));
  }
}

/** The journal's rows as the owner's journal screen lists them (newest first): author, action, target. */
async function journalProprietaire(): Promise<string[][]> {
  await atelier.cliquerTestId('nav-journal');
  await atelier.attendre(present('ecran-journal'));
  // The screen shows before its entries are read: wait for the rows, or an empty list is read.
  await atelier.attendre(`document.querySelectorAll('[data-testid="ecran-journal"] tbody tr').length > 0`);
  return atelier.session.executer<string[][]>(
    `return [...document.querySelectorAll('[data-testid="ecran-journal"] tbody tr')].map((tr) => [...tr.querySelectorAll('td')].slice(1, 4).map((td) => td.textContent));`,
  );
}

/** The server's snapshot as the phone's own session sees it. */
async function snapshotServeur(): Promise<{ statut: number; corps: Record<string, unknown> }> {
  const jeton = await telephone.evaluate(() => sessionStorage.getItem('talven-wifi-secondary-token'));
  const r = await fetch(adresse + '/api/wifi/snapshot', { headers: { Authorization: 'Bearer ' + jeton } });
  return { statut: r.status, corps: (await r.json()) as Record<string, unknown> };
}

async function ficheServeur(id: string): Promise<Fiche | undefined> {
  const { corps } = await snapshotServeur();
  return ((corps.tables as Record<string, Fiche[]>)[T] ?? []).find((f) => f.id === id);
}

/** Creates a repair from the phone's form; returns its proposed reference, which the phone's list shows. */
async function creerSurTelephone(m: PageModule, nom: string, modele: string): Promise<string> {
  await m.nouveau();
  const numero = await m.champ('numero_fiche').inputValue();
  await m.saisir({ ...REPARATION, nom_client: nom, modele_appareil: modele });
  await m.enregistrer();
  await expect(m.formulaire).toBeHidden();
  return numero;
}

/** Opens a record of the phone's list in the form, through its detail. */
async function modifierSurTelephone(m: PageModule, numero: string): Promise<void> {
  await m.ligne(numero).locator('td').nth(1).click();
  await telephone.getByTestId('modifier-fiche-module1').click();
  await expect(m.formulaire).toBeVisible();
}

const numeros: Record<string, string> = {};

test.beforeAll(async () => {
  atelier = await AtelierBureau.demarrer();
  navigateur = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS });
  const contexte = await navigateur.newContext({ viewport: { width: 360, height: 740 }, userAgent: ANDROID, isMobile: true, hasTouch: true });
  telephone = await contexte.newPage();
});

test.afterAll(async () => {
  await navigateur?.close();
  await atelier?.arreter();
});

test('the owner switches sharing on and invites a manager', async () => {
  await creerProprietaire(atelier);
  code = await creerCollaborateur(atelier, COLLAB);
  adresse = await activerPartage(atelier);
  // The phone must reach the server as a phone does: by the LAN address, not the loopback.
  expect(new URL(adresse).hostname).not.toBe('127.0.0.1');
  expect(await atelier.texteTestId('lien-invitation-genere')).toBe(adresse + '/rejoindre-equipe?invite=' + code);
});

test('the phone opens the invitation link, does the first access and lands on the dashboard', async () => {
  // Workers are counted from the page's start: the join screen readies them while the code is typed.
  const ouvriers: string[] = [];
  telephone.on('worker', (w) => ouvriers.push(w.url()));
  await telephone.goto(adresse + '/rejoindre-equipe?invite=' + code);
  await expect(telephone.getByTestId('ecran-rejoindre-equipe')).toBeVisible();
  // Plain HTTP on a LAN address: the library path must do what WebCrypto would.
  expect(await telephone.evaluate(() => ({ securise: isSecureContext, subtle: !!globalThis.crypto?.subtle, uuid: typeof crypto.randomUUID }))).toEqual({
    securise: false,
    subtle: false,
    uuid: 'undefined',
  });
  await expect(telephone.getByTestId('wifi-input-code')).toHaveValue(code);
  await telephone.getByTestId('btn-verifier-invitation-wifi').click();
  await expect(telephone.getByTestId('info-rejoindre')).toHaveText(
    'Invitation validée pour Kofi Mensah. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.',
  );
  await expect(telephone.getByTestId('wifi-login-identifiant')).toHaveValue('kofi');
  await telephone.getByTestId('wifi-login-mdp').fill(COLLAB.motDePasse);
  await telephone.getByTestId('wifi-login-pin').fill(COLLAB.pin);
  await telephone.getByTestId('wifi-new-mdp').fill(NOUVEAU.motDePasse);
  await telephone.getByTestId('wifi-new-mdp-confirm').fill(NOUVEAU.motDePasse);
  await telephone.getByTestId('wifi-new-pin').fill(NOUVEAU.pin);
  await telephone.getByTestId('wifi-new-pin-confirm').fill(NOUVEAU.pin);
  await telephone.getByTestId('btn-connexion-collaborateur-wifi').click();
  await expect(telephone.getByTestId('btn-connexion-collaborateur-wifi')).toHaveText('Authentification sécurisée...');
  await expect(telephone.getByTestId('accueil')).toBeVisible({ timeout: DELAI_CONNEXION });
  // The four digests of a first access (PIN, password, new PIN, new password) each ran in a worker of their own,
  // the ones readied when the join screen opened.
  expect(ouvriers).toHaveLength(4);
  await expect(telephone.getByTestId('statut-wifi-secondaire')).toHaveText('Connecté au Wi-Fi équipe');
  await expect(telephone.getByTestId('banniere-wifi-secondaire')).toContainText('Kofi Mensah (Gestionnaire)');
  await expect(telephone.getByTestId('accueil')).toContainText('Wi-Fi synchronisé');
  // Owner-only screens are nowhere on the phone.
  await telephone.getByTestId('bouton-menu-mobile').click();
  await expect(telephone.getByTestId('drawer-modules')).toContainText('Déconnexion Wi-Fi');
  for (const absent of ['nav-equipe', 'nav-journal', 'drawer-parametres']) await expect(telephone.getByTestId(absent)).toHaveCount(0);
  await telephone.reload();
  await expect(telephone.getByTestId('accueil')).toBeVisible(); // the tab keeps its session
});

test("a repair created on the phone reaches the owner's store with the collaborator's journal entry", async () => {
  const m = new PageModule(telephone, 'module1');
  await m.ouvrir();
  numeros.un = await creerSurTelephone(m, 'Client Téléphone 1', 'Tecno Spark 20');
  await expect(m.ligne(numeros.un)).toBeVisible();
  await expect(m.compte).toContainText('1 élément');

  const fiche = await attendreFicheProprietaire((f) => f.nom_client === 'Client Téléphone 1');
  await atelier.cliquerTestId('nav-module1');
  await atelier.attendre(`document.querySelector('main')?.textContent.includes('Client Téléphone 1')`, DELAI_SYNCHRO);
  expect(await journalProprietaire()).toContainEqual(['kofi', 'CREATION', `${T}:${String(fiche.id)}`]);
});

test('with sharing stopped the phone queues and counts its changes; when it restarts the queue is replayed in order', async () => {
  await atelier.cliquerTestId('nav-equipe');
  await atelier.cliquerTestId('btn-toggle-wifi');
  await atelier.attendre(`document.querySelector('[data-testid="badge-serveur-wifi"]')?.textContent === 'Serveur Wi-Fi arrêté'`);
  await expect(telephone.getByTestId('statut-wifi-secondaire')).toHaveText('Hors ligne (brouillons locaux actifs)', { timeout: DELAI_SYNCHRO });

  const m = new PageModule(telephone, 'module1');
  numeros.a = await creerSurTelephone(m, 'Hors ligne A', 'Itel A70');
  await expect(m.message).toContainText('Hors ligne');
  numeros.b = await creerSurTelephone(m, 'Hors ligne B', 'Infinix Hot 40');
  // Edit the queued record A: its change goes behind the two creations.
  await modifierSurTelephone(m, numeros.a);
  await m.saisir({ modele_appareil: 'Itel A70 (écran changé)' });
  await m.enregistrer();
  await expect(telephone.getByTestId('compteur-brouillons-wifi')).toHaveText(' · 3 opération(s) en attente');
  await expect(m.ligne(numeros.b)).toBeVisible();
  await expect(m.compte).toContainText('3 éléments');
  const file = await telephone.evaluate(() => JSON.parse(localStorage.getItem('talven-wifi-offline-queue') ?? '[]') as Fiche[]);
  expect(file.map((q) => [q.type, (q.record as Fiche).nom_client, (q.record as Fiche).modele_appareil])).toEqual([
    ['upsert', 'Hors ligne A', 'Itel A70'],
    ['upsert', 'Hors ligne B', 'Infinix Hot 40'],
    ['upsert', 'Hors ligne A', 'Itel A70 (écran changé)'],
  ]);

  expect(await activerPartage(atelier)).toBe(adresse);
  await expect(telephone.getByTestId('compteur-brouillons-wifi')).toHaveCount(0, { timeout: DELAI_SYNCHRO });
  await expect(telephone.getByTestId('statut-wifi-secondaire')).toHaveText('Connecté au Wi-Fi équipe');

  const a = await attendreFicheProprietaire((f) => f.nom_client === 'Hors ligne A' && f.modele_appareil === 'Itel A70 (écran changé)');
  const b = await attendreFicheProprietaire((f) => f.nom_client === 'Hors ligne B');
  expect(a.version_enregistrement).toBe(2);
  const lignes = (await journalProprietaire()).filter((l) => l[0] === 'kofi').reverse();
  const ordre = lignes.map((l) => l.slice(1).join(' ')).filter((l) => l.includes(String(a.id)) || l.includes(String(b.id)));
  expect(ordre).toEqual([`CREATION ${T}:${String(a.id)}`, `CREATION ${T}:${String(b.id)}`, `MODIFICATION ${T}:${String(a.id)}`]);
  expect(await telephone.evaluate(() => localStorage.getItem('talven-wifi-offline-queue'))).toBe('[]');
});

test('a stale edit gets 409, the dialog opens, and "Garder ma version locale" stores it at the server version + 1', async () => {
  const m = new PageModule(telephone, 'module1');
  await modifierSurTelephone(m, numeros.b);
  const id = String((await attendreFicheProprietaire((f) => f.nom_client === 'Hors ligne B')).id);
  const avant = (await ficheServeur(id))?.version_enregistrement as number;

  // Meanwhile the owner edits the same record in the window.
  await atelier.cliquerTestId('nav-module1');
  await atelier.cliquerTexte(`[data-testid="liste-module1"] tbody tr`, 'Hors ligne B', '[data-testid="modifier-ligne-module1"]');
  await atelier.remplirTestId('champ-modele_appareil', 'Modifié par le patron');
  await atelier.cliquerTestId('bouton-enregistrer');
  await expect.poll(async () => (await ficheServeur(id))?.modele_appareil, { timeout: DELAI_SYNCHRO }).toBe('Modifié par le patron');
  const serveur = (await ficheServeur(id))?.version_enregistrement as number;
  expect(serveur).toBeGreaterThan(avant);

  await m.saisir({ modele_appareil: 'Version du téléphone' });
  await m.enregistrer();
  const dialogue = telephone.getByTestId('modal-conflits-sync');
  await expect(dialogue).toBeVisible();
  await expect(dialogue).toContainText('Conflit Wi-Fi (HTTP 409)');
  await expect(dialogue).toContainText('Modifié par le patron');
  await expect(m.message).toContainText('Conflit');
  await telephone.getByTestId('conflit-garder-local').click();
  await expect(dialogue).toBeHidden();
  const apres = await ficheServeur(id);
  expect(apres?.modele_appareil).toBe('Version du téléphone');
  expect(apres?.version_enregistrement).toBe(serveur + 1);
  await attendreFicheProprietaire((f) => f.id === id && f.modele_appareil === 'Version du téléphone');
});

test("revoking the device sends the phone back to the join screen with the server's message", async () => {
  await atelier.cliquerTestId('nav-equipe');
  const ligne = '[data-testid="table-appareils-wifi"] tr[data-identifiant="kofi"] button';
  await atelier.attendre(`document.querySelector('${ligne}') !== null`, DELAI_SYNCHRO);
  expect(await texteBureau('[data-testid="table-appareils-wifi"] tbody tr')).toContain('Téléphone / Tablette Android');
  await atelier.session.cliquer(await atelier.session.trouver(ligne));
  await expect(telephone.getByTestId('ecran-rejoindre-equipe')).toBeVisible({ timeout: DELAI_SYNCHRO });
  await expect(telephone.getByTestId('erreur-rejoindre')).toHaveText('Session révoquée par le Propriétaire.');
  expect(await telephone.evaluate(() => sessionStorage.getItem('talven-wifi-secondary-token'))).toBeNull();
});
