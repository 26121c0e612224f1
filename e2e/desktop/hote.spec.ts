// The real window under Xvfb: embedded page, command bridge, files, links, persistence.
import { expect, test } from '@playwright/test';
import { randomBytes } from 'node:crypto';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';

import { AtelierBureau } from './atelier';

test.describe.configure({ mode: 'serial' });

let atelier: AtelierBureau;

test.beforeAll(async () => {
  atelier = await AtelierBureau.demarrer();
});

test.afterAll(async () => {
  await atelier?.arreter();
});

test("la fenêtre charge index.html depuis les fichiers embarqués, avec sa politique de sécurité", async () => {
  expect(await atelier.session.adresse()).toBe('talven://app/index.html');
  expect(await atelier.session.titre()).toBe('TALVEN Atelier Mobile Pro — Application hors ligne TALVEN');
  const page = await atelier.session.executerAsync<{ csp: string; securise: boolean; icone: string; absent: number }>(
    `const fini = arguments[arguments.length - 1];
     (async () => {
       const csp = document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.getAttribute('content') ?? '';
       const icone = await (await fetch('./icones/cadenas.svg')).text();
       const absent = await fetch('./inexistant.txt').then((r) => r.status, () => -1);
       return { csp, securise: window.isSecureContext && typeof crypto.subtle === 'object', icone, absent };
     })().then(fini, (e) => fini({ csp: String(e), securise: false, icone: '', absent: 0 }));`,
  );
  expect(page.csp).toContain("default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:");
  expect(page.csp).toContain('connect-src');
  expect(page.csp).toContain('ws://127.0.0.1:*');
  expect(page.securise).toBe(true);
  expect(page.icone).toContain('<svg');
  expect(page.absent).not.toBe(200);
  // A fresh data folder opens on the owner set-up, under the short header.
  await atelier.attendreTestId('ecran-assistant');
  expect(
    await atelier.session.executer<string>(`return document.querySelector('[data-testid="titre-app-header"]').textContent;`),
  ).toBe('TALVEN Atelier Mobile Pro');
});

test('la fenêtre main fait 1200 × 800 et ne descend pas sous 360 × 560', async () => {
  const taille = async () => {
    const { width, height } = await atelier.session.tailleFenetre();
    return { width, height };
  };
  expect(await taille()).toEqual({ width: 1200, height: 800 });
  await atelier.session.redimensionner(200, 300);
  expect(await taille()).toEqual({ width: 360, height: 560 });
  await atelier.session.redimensionner(1200, 800);
});

test("lire_source_appareil répond par le pont de la page avec l'identifiant de la machine", async () => {
  const attendu = ['/etc/machine-id', '/var/lib/dbus/machine-id']
    .filter((f) => existsSync(f))
    .map((f) => readFileSync(f, 'utf8').trim())
    .find(Boolean) ?? 'POSTE-LOCAL-FALLBACK';
  expect(await atelier.invoquer('lire_source_appareil')).toEqual({ ok: true, valeur: attendu });
});

test('enregistrer_fichier_local écrit les octets exacts sous USERPROFILE/Documents', async () => {
  const octets = Buffer.concat([Buffer.from(Array.from({ length: 256 }, (_, i) => i)), randomBytes(70_001)]);
  const dossier = join(atelier.userProfile, 'Documents', 'TALVEN Atelier Mobile Pro');
  const reponse = await atelier.invoquer('enregistrer_fichier_local', {
    dossierApp: 'TALVEN Atelier Mobile Pro',
    nomFichier: '../fiche réparation.pdf',
    contenuBase64: octets.toString('base64'),
    ouvrirApres: true,
  });
  const chemin = join(dossier, '_fiche r_paration.pdf');
  expect(reponse).toEqual({ ok: true, valeur: chemin });
  expect(readFileSync(chemin).equals(octets)).toBe(true);
  expect(atelier.ouvertures()).toEqual([chemin]);

  // Refused calls write nothing: a missing or wrongly typed argument, an invalid character.
  const refus = [
    { args: { dossierApp: 'X', nomFichier: 'a.txt', contenuBase64: 'QUJD' }, erreur: /ouvrirApres/ },
    { args: { dossierApp: 'X', nomFichier: 'a.txt', contenuBase64: 'QUJD', ouvrirApres: 'false' }, erreur: /ouvrirApres/ },
    { args: { dossierApp: 'X', nomFichier: 'a.txt', contenuBase64: 'QU\nJD', ouvrirApres: false }, erreur: /^Caractère base64 invalide$/ },
  ];
  for (const cas of refus) {
    const r = await atelier.invoquer('enregistrer_fichier_local', cas.args);
    expect(r.ok, JSON.stringify(cas.args)).toBe(false);
    if (!r.ok) expect(r.erreur, JSON.stringify(cas.args)).toMatch(cas.erreur);
  }
  expect(existsSync(join(atelier.userProfile, 'Documents', 'X'))).toBe(false);
});

test('un fichier enregistré en morceaux arrive entier, et la fenêtre fermée en cours de route ne laisse rien', async () => {
  const dossier = join(atelier.userProfile, 'Documents', 'TALVEN Atelier Mobile Pro');
  const morceaux = [randomBytes(3 * 40_000), Buffer.alloc(0), randomBytes(70_001)];
  const debut = await atelier.invoquer('commencer_fichier_local', { dossierApp: 'TALVEN Atelier Mobile Pro', nomFichier: 'sauvegarde.json' });
  const id = debut.ok ? debut.valeur : '';
  expect(id).toMatch(/^[0-9a-f]{32}$/);
  for (const m of morceaux) expect(await atelier.invoquer('ajouter_fichier_local', { id, contenuBase64: m.toString('base64') })).toEqual({ ok: true, valeur: null });
  const fin = await atelier.invoquer('terminer_fichier_local', { id, ouvrirApres: false });
  expect(fin).toEqual({ ok: true, valeur: join(dossier, 'sauvegarde.json') });
  expect(readFileSync(join(dossier, 'sauvegarde.json')).equals(Buffer.concat(morceaux))).toBe(true);

  const interrompu = await atelier.invoquer('commencer_fichier_local', { dossierApp: 'TALVEN Atelier Mobile Pro', nomFichier: 'interrompue.json' });
  await atelier.invoquer('ajouter_fichier_local', { id: interrompu.ok ? interrompu.valeur : '', contenuBase64: randomBytes(30_000).toString('base64') });
  expect(readdirSync(dossier).some((f) => f.startsWith('interrompue.json.tmp-'))).toBe(true);
  await atelier.redemarrer();
  expect(readdirSync(dossier).filter((f) => f !== 'sauvegarde.json' && !f.endsWith('.pdf'))).toEqual([]);
});

test("ouvrir_url_externe refuse toute adresse autre que WhatsApp et ne lance rien", async () => {
  const avant = atelier.ouvertures().length;
  for (const url of [
    'https://example.com/',
    'http://wa.me/242060000000',
    '-https://wa.me/242060000000',
    'https://wa.me/',
    'https://wa.me/242?text=a\nb',
    'https://wa.me.example.com/242',
  ]) {
    const r = await atelier.invoquer('ouvrir_url_externe', { url });
    expect(r.ok, url).toBe(false);
  }
  expect(atelier.ouvertures().length).toBe(avant);

  const lien = 'https://wa.me/242060000000?text=Bonjour%20%C3%A0%20vous';
  expect(await atelier.invoquer('ouvrir_url_externe', { url: lien })).toEqual({ ok: true, valeur: null });
  // xdg-open is started, not awaited: its trace line may land a moment after the answer.
  await expect.poll(() => atelier.ouvertures().slice(avant)).toEqual([lien]);
});

test('une valeur gardée dans IndexedDB et localStorage survit au redémarrage', async () => {
  const jeton = `valeur-${Date.now()}`;
  const ecrit = await atelier.session.executerAsync<string>(
    `const [jeton, fini] = arguments;
     localStorage.setItem('talven-essai', jeton);
     const ouverture = indexedDB.open('talven-essai', 1);
     ouverture.onupgradeneeded = () => ouverture.result.createObjectStore('t');
     ouverture.onerror = () => fini('erreur ' + ouverture.error);
     ouverture.onsuccess = () => {
       const tx = ouverture.result.transaction('t', 'readwrite');
       tx.objectStore('t').put(jeton, 'cle');
       tx.oncomplete = () => { ouverture.result.close(); fini('ok'); };
       tx.onerror = () => fini('erreur ' + tx.error);
     };`,
    [jeton],
  );
  expect(ecrit).toBe('ok');

  await atelier.redemarrer();

  const relu = await atelier.session.executerAsync<{ local: string | null; base: unknown }>(
    `const fini = arguments[0];
     const local = localStorage.getItem('talven-essai');
     const ouverture = indexedDB.open('talven-essai', 1);
     ouverture.onerror = () => fini({ local, base: 'erreur ' + ouverture.error });
     ouverture.onsuccess = () => {
       const requete = ouverture.result.transaction('t').objectStore('t').get('cle');
       requete.onsuccess = () => fini({ local, base: requete.result ?? null });
       requete.onerror = () => fini({ local, base: 'erreur ' + requete.error });
     };`,
  );
  expect(relu).toEqual({ local: jeton, base: jeton });
});
