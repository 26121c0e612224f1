// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';

import type { FicheModule } from '../../records';
import { detecterModeCollaborateur, envoyerMutation, lireSnapshot, type EnvironnementDetection, type ValidateurSnapshot } from './http';
import { libelleAppareilCollaborateur, MESSAGES_CLIENT } from './messages';
import { serveurFactice, type ReponseScriptee } from './test-outils';

afterEach(() => {
  vi.unstubAllGlobals();
});

const INFO = { mode_principal: true, app_nom: 'TALVEN Atelier Mobile Pro', app_version: '1.0.1', structure_nom: 'Atelier Bacongo', revision: 7 };
const RACINE = 'http://192.168.1.20:47820/';

describe('detecting a collaborator page', () => {
  type Info = ReponseScriptee | 'reseau';
  const cas: { nom: string; env: Partial<EnvironnementDetection>; info?: Info; attendu: Record<string, unknown>; demandeInfo: boolean }[] = [
    { nom: "the owner's window (host bridge, no invitation) never asks", env: { pont: true, marque: true }, info: { corps: INFO }, attendu: { estSecondaire: false }, demandeInfo: false },
    { nom: 'a page from another server without marker never asks', env: { url: 'https://exemple.test/atelier/' }, attendu: { estSecondaire: false }, demandeInfo: false },
    {
      nom: 'the LAN root, marked: a collaborator with the server facts',
      env: { marque: true },
      info: { corps: INFO },
      attendu: { estSecondaire: true, app_nom: INFO.app_nom, app_version: '1.0.1', structure_nom: 'Atelier Bacongo', revision: 7, inviteParam: '' },
      demandeInfo: true,
    },
    {
      nom: 'an invitation link pre-fills its code, even beside a bridge',
      env: { pont: true, url: RACINE + 'rejoindre-equipe?invite=%20123456%20' },
      info: { corps: INFO },
      attendu: { estSecondaire: true, inviteParam: '123456' },
      demandeInfo: true,
    },
    { nom: 'marked, info refused: not without an invitation', env: { marque: true }, info: { statut: 404, corps: { ok: false } }, attendu: { estSecondaire: false }, demandeInfo: true },
    { nom: 'join path, info failing: still a collaborator', env: { url: RACINE + 'rejoindre-equipe' }, info: { statut: 500, corps: 'panne' }, attendu: { estSecondaire: true }, demandeInfo: true },
    { nom: 'invitation, info answers HTML: not a collaborator', env: { url: RACINE + '?invite=123456' }, info: { corps: '<html></html>', entetes: { 'Content-Type': 'text/html' } }, attendu: { estSecondaire: false }, demandeInfo: true },
    { nom: 'marked, JSON without mode_principal', env: { marque: true }, info: { corps: { mode_principal: false } }, attendu: { estSecondaire: false }, demandeInfo: true },
    { nom: 'invitation, JSON without mode_principal', env: { url: RACINE + '?invite=654321' }, info: { corps: { ok: true } }, attendu: { estSecondaire: true, inviteParam: '654321' }, demandeInfo: true },
    { nom: 'marked, broken JSON', env: { marque: true }, info: { corps: '{"mode_', entetes: { 'Content-Type': 'application/json' } }, attendu: { estSecondaire: false }, demandeInfo: true },
    { nom: 'invitation, server out of reach', env: { url: RACINE + '?invite=123456' }, info: 'reseau', attendu: { estSecondaire: true, inviteParam: '123456' }, demandeInfo: true },
  ];
  it.each(cas)('$nom', async ({ env, info, attendu, demandeInfo }) => {
    const serveur = serveurFactice({ 'GET /api/wifi/info': () => info ?? { corps: INFO } });
    const r = await detecterModeCollaborateur({ url: RACINE, marque: false, pont: false, ...env });
    expect(r).toMatchObject(attendu);
    expect(serveur.vers('/api/wifi/info')).toHaveLength(demandeInfo ? 1 : 0);
    if (demandeInfo) expect(serveur.requetes[0].entetes.accept).toBe('application/json');
  });
});

describe('mapping the mutation answers', () => {
  const requete = { op_uuid: 'op-1', type: 'upsert', table: 'reparations_atelier', record: { id: 'r1', version_enregistrement: 3 } as unknown as FicheModule, base_version: 2 };
  const courant = { id: 'r1', version_enregistrement: 5, nom_client: 'Awa' };
  const cas: { nom: string; reponse: ReponseScriptee | 'reseau'; attendu: Record<string, unknown> }[] = [
    { nom: '401 with its message', reponse: { statut: 401, corps: { ok: false, erreur: 'Session révoquée par le Propriétaire.' } }, attendu: { ok: false, revoque: true, erreur: 'Session révoquée par le Propriétaire.' } },
    { nom: '401 without a body', reponse: { statut: 401, corps: '' }, attendu: { ok: false, revoque: true, erreur: 'Session révoquée ou expirée.' } },
    {
      nom: "403 with the role's message",
      reponse: { statut: 403, corps: { ok: false, erreur: 'Rôle Lecteur : accès strictement en lecture seule.' } },
      attendu: { ok: false, erreur: 'Rôle Lecteur : accès strictement en lecture seule.' },
    },
    { nom: '403 without a message', reponse: { statut: 403, corps: {} }, attendu: { ok: false, erreur: 'Action refusée pour votre rôle.' } },
    {
      nom: '409 with the current record',
      reponse: { statut: 409, corps: { ok: false, conflict: true, erreur: 'Conflit de version : cette fiche a été modifiée ailleurs.', current: courant, revision: 12 } },
      attendu: { ok: false, conflit: true, current: courant, revision: 12, erreur: 'Conflit de version : cette fiche a été modifiée ailleurs.' },
    },
    { nom: '409 without a message', reponse: { statut: 409, corps: { current: courant } }, attendu: { conflit: true, erreur: 'Conflit de version.' } },
    { nom: '200 accepted, as it is', reponse: { corps: { ok: true, record: courant, revision: 13 } }, attendu: { ok: true, record: courant, revision: 13 } },
    { nom: '200 idempotent, as it is', reponse: { corps: { ok: true, idempotent: true, revision: 13 } }, attendu: { ok: true, idempotent: true } },
    { nom: '400 refusal, as it is', reponse: { statut: 400, corps: { ok: false, erreur: 'Enregistrement manquant.' } }, attendu: { ok: false, erreur: 'Enregistrement manquant.' } },
    { nom: 'network failure', reponse: 'reseau', attendu: { ok: false, horsLigne: true, erreur: MESSAGES_CLIENT.horsLigneEnvoi } },
    { nom: 'an answer that is not JSON', reponse: { statut: 200, corps: '<html>portail Wi-Fi</html>' }, attendu: { ok: false, horsLigne: true, erreur: MESSAGES_CLIENT.horsLigneEnvoi } },
  ];
  it.each(cas)('$nom', async ({ reponse, attendu }) => {
    const serveur = serveurFactice({ 'POST /api/wifi/mutate': () => reponse });
    const r = await envoyerMutation('jeton-1', requete, false);
    expect(r).toMatchObject(attendu);
    if (!('revoque' in attendu)) expect(r.revoque).toBeUndefined();
    if (!('horsLigne' in attendu)) expect(r.horsLigne).toBeUndefined();
    const envoi = serveur.requetes[0];
    expect(envoi.entetes.authorization).toBe('Bearer jeton-1');
    expect(envoi.entetes['content-type']).toBe('application/json');
    expect(envoi.corps).toEqual({ ...requete, force: false });
  });
});

describe('reading the snapshot', () => {
  const SNAP = { ok: true, revision: 4, compte: { id: 'c1', identifiant: 'kofi' }, structure: {}, tables: {}, tombstones: [] };
  it.each([
    { nom: '401 revokes with the server message', reponse: { statut: 401, corps: { ok: false, erreur: 'Session expirée.' } }, attendu: { ok: false, revoque: true, erreur: 'Session expirée.' } },
    { nom: '403 revokes too', reponse: { statut: 403, corps: {} }, attendu: { ok: false, revoque: true, erreur: MESSAGES_CLIENT.snapshotRevoque } },
    { nom: 'unreadable JSON is a network failure', reponse: { corps: 'pas du json' }, attendu: { ok: false, erreur: MESSAGES_CLIENT.reseauInaccessible } },
    { nom: 'another status is the answer as it is', reponse: { statut: 500, corps: { ok: false, erreur: 'Panne.' } }, attendu: { ok: false, erreur: 'Panne.' } },
  ] as const)('$nom', async ({ reponse, attendu }) => {
    serveurFactice({ 'GET /api/wifi/snapshot': () => reponse });
    const r = await lireSnapshot('j');
    expect(r).toMatchObject(attendu);
    if (!('revoque' in attendu)) expect(r.revoque).toBeUndefined();
  });

  it('sends the validator it was given for this token only, and takes a new one from each full answer', async () => {
    const etags = ['"v1"', '"v2"'];
    const serveur = serveurFactice({
      'GET /api/wifi/snapshot': (r) => (r.entetes['if-none-match'] === '"v1"' ? { statut: 304 } : { corps: SNAP, entetes: { ETag: etags.shift() ?? '' } }),
    });
    const validateur: ValidateurSnapshot = { jeton: '', etag: '' };
    expect(await lireSnapshot('j', validateur)).toMatchObject({ ok: true, revision: 4 });
    expect(validateur).toEqual({ jeton: 'j', etag: '"v1"' });
    expect(await lireSnapshot('j', validateur)).toEqual({ ok: true, nonModifie: true });
    // Another token never revalidates against this one's copy.
    expect(await lireSnapshot('autre', validateur)).toMatchObject({ ok: true, revision: 4 });
    expect(serveur.requetes.map((r) => r.entetes['if-none-match'])).toEqual([undefined, '"v1"', undefined]);
    expect(validateur).toEqual({ jeton: 'autre', etag: '"v2"' });
  });

  it('a 304 that answers no validator of ours is not taken as fresh data', async () => {
    serveurFactice({ 'GET /api/wifi/snapshot': () => ({ statut: 304 }) });
    expect(await lireSnapshot('j', { jeton: '', etag: '' })).toEqual({ ok: false, erreur: MESSAGES_CLIENT.reseauInaccessible });
  });
});

describe('device label from the user agent', () => {
  it.each([
    ['Mozilla/5.0 (Linux; ANDROID 13; SM-A546B) AppleWebKit/537.36 Chrome/120 Mobile Safari/537.36', 'Téléphone / Tablette Android'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_2 like Mac OS X) AppleWebKit/605.1.15 Mobile/15E148', 'iPhone / iPad'],
    ['Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X)', 'iPhone / iPad'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/120', 'Ordinateur Windows'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_2) Safari/605.1.15', 'Ordinateur Mac'],
    ['Mozilla/5.0 (X11; Linux x86_64) Firefox/121.0', 'Navigateur collaborateur'],
  ])('%s', (agent, libelle) => {
    expect(libelleAppareilCollaborateur(agent)).toBe(libelle);
  });
});
