// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';

import { CLE_SESSION_WIFI_TOKEN } from '../../records';
import { MESSAGES_CLIENT } from './messages';
import { ACCES_INITIAL, seConnecter, validerInvitation, verifierPersonnalisation, type EtatAcces, type SaisieConnexion } from './rejoindre';
import { serveurFactice, type Route } from './test-outils';

// Digests are the access layer's (tested there); here only which ones are made, with which salt.
vi.mock('../../access', async (original) => ({
  ...(await original<typeof import('../../access')>()),
  deriverEmpreinte: async (secret: string, sel: string) => 'h(' + secret + '|' + sel + ')',
  genererSel: () => 'nouveausel',
}));

afterEach(() => {
  vi.unstubAllGlobals();
  sessionStorage.clear();
});

const INVITE: EtatAcces = { identifiant: 'kofi', nom: 'Kofi Mensah', sel: 'a1b2', aMotDePasse: true, premierAcces: true, code: '123456' };
const saisie = (s: Partial<SaisieConnexion> = {}): SaisieConnexion => ({
  identifiant: 'kofi',
  pin: '246810',
  motDePasse: 'atelier-kofi',
  nouveauMotDePasse: 'perso-kofi',
  confirmationMotDePasse: 'perso-kofi',
  nouveauPin: '135790',
  confirmationPin: '135790',
  ...s,
});
const LOGIN_OK: Route = () => ({ corps: { ok: true, token: 'jeton-kofi', compte: { id: 'c1', identifiant: 'kofi' }, structure: {}, revision: 2 } });

describe('validating an invitation code', () => {
  it.each([
    { nom: 'five digits: refused before any request', code: '12345', route: undefined, attendu: { ok: false, erreur: MESSAGES_CLIENT.codeInvalide } },
    {
      nom: 'a first access',
      code: '123456',
      route: () => ({ corps: { ok: true, identifiant: 'kofi', nom_complet: 'Kofi Mensah', role: 'gestionnaire', premier_acces: true, a_mot_de_passe: true, sel_hex: 'a1b2' } }),
      attendu: {
        ok: true,
        acces: INVITE,
        info: 'Invitation validée pour Kofi Mensah. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.',
      },
    },
    {
      nom: 'an account already personalised, without a name',
      code: '654321',
      route: () => ({ corps: { ok: true, identifiant: 'awa', nom_complet: '', premier_acces: false, a_mot_de_passe: false, sel_hex: 'c3' } }),
      attendu: { ok: true, acces: { identifiant: 'awa', nom: 'awa', sel: 'c3', aMotDePasse: false, premierAcces: false, code: '654321' }, info: 'Invitation validée pour awa. Saisissez vos identifiants.' },
    },
    {
      nom: "the server's refusal",
      code: '123456',
      route: () => ({ statut: 400, corps: { ok: false, erreur: 'Cette invitation a déjà été utilisée.' } }),
      attendu: { ok: false, erreur: 'Cette invitation a déjà été utilisée.' },
    },
    { nom: 'an answer without salt', code: '123456', route: () => ({ corps: { ok: true, identifiant: 'kofi' } }), attendu: { ok: false, erreur: MESSAGES_CLIENT.codeRefuse } },
    { nom: 'the server out of reach', code: '123456', route: () => 'reseau' as const, attendu: { ok: false, erreur: MESSAGES_CLIENT.maitreInjoignable } },
  ])('$nom', async ({ code, route, attendu }) => {
    const serveur = serveurFactice(route ? { 'POST /api/wifi/rejoindre': route } : {});
    expect(await validerInvitation(code, 'Téléphone / Tablette Android')).toEqual(attendu);
    expect(serveur.requetes).toHaveLength(route ? 1 : 0);
    if (route) expect(serveur.requetes[0].corps).toEqual({ code, device_label: 'Téléphone / Tablette Android' });
  });
});

describe('first-access checks, in order', () => {
  it.each([
    ['new password too short', { nouveauMotDePasse: 'court', confirmationMotDePasse: 'court' }, MESSAGES_CLIENT.nouveauMdpCourt],
    ['password confirmation differs', { confirmationMotDePasse: 'autre-chose' }, MESSAGES_CLIENT.confirmationMdp],
    ['new password equal to the initial one', { nouveauMotDePasse: 'atelier-kofi', confirmationMotDePasse: 'atelier-kofi' }, MESSAGES_CLIENT.mdpIdentique],
    ['new PIN not six digits', { nouveauPin: '1357', confirmationPin: '1357' }, MESSAGES_CLIENT.nouveauPinInvalide],
    ['PIN confirmation differs', { confirmationPin: '135791' }, MESSAGES_CLIENT.confirmationPin],
    ['new PIN equal to the initial one', { nouveauPin: '246810', confirmationPin: '246810' }, MESSAGES_CLIENT.pinIdentique],
    // The earlier rule wins when two are broken.
    ['short password and same PIN', { nouveauMotDePasse: 'abc', confirmationMotDePasse: 'abc', nouveauPin: '246810', confirmationPin: '246810' }, MESSAGES_CLIENT.nouveauMdpCourt],
  ])('%s', (_nom, s, message) => {
    expect(verifierPersonnalisation(saisie(s), INVITE)).toBe(message);
  });

  it('an account without a password skips the rule on the initial password', () => {
    expect(verifierPersonnalisation(saisie({ motDePasse: 'perso-kofi' }), { ...INVITE, aMotDePasse: false })).toBeNull();
  });
});

describe('logging in', () => {
  it('after an invitation, a new PIN equal to the initial PIN is refused before any request', async () => {
    const serveur = serveurFactice({ 'POST /api/wifi/login': LOGIN_OK });
    const r = await seConnecter(saisie({ nouveauPin: '246810', confirmationPin: '246810' }), INVITE, 'x');
    expect(r.erreur).toBe(MESSAGES_CLIENT.pinIdentique);
    expect(serveur.requetes).toHaveLength(0);
  });

  it.each([
    ['empty identifier', { identifiant: '  ' }, MESSAGES_CLIENT.identifiantVide],
    ['short PIN', { pin: '2468' }, MESSAGES_CLIENT.pinInvalide],
    ['no password for an account that has one', { motDePasse: '' }, MESSAGES_CLIENT.motDePasseVide],
  ])('%s: refused locally', async (_nom, s, message) => {
    const serveur = serveurFactice({});
    expect((await seConnecter(saisie(s), INVITE, 'x')).erreur).toBe(message);
    expect(serveur.requetes).toHaveLength(0);
  });

  it('a first access sends the four digests, the new ones with a new salt, and stores the token', async () => {
    const serveur = serveurFactice({ 'POST /api/wifi/login': LOGIN_OK });
    const r = await seConnecter(saisie({ identifiant: '  KOFI ' }), INVITE, 'Téléphone / Tablette Android');
    expect(r.erreur).toBeUndefined();
    expect(r.reponse?.token).toBe('jeton-kofi');
    expect(serveur.requetes[0].corps).toEqual({
      identifiant: 'kofi',
      pin_hash_hex: 'h(246810|a1b2)',
      mot_de_passe_hash_hex: 'h(atelier-kofi|a1b2)',
      code_invite: '123456',
      nouveau_sel_hex: 'nouveausel',
      nouveau_pin_hash_hex: 'h(135790|nouveausel)',
      nouveau_mdp_hash_hex: 'h(perso-kofi|nouveausel)',
      device_label: 'Téléphone / Tablette Android',
    });
    expect(sessionStorage.getItem(CLE_SESSION_WIFI_TOKEN)).toBe('jeton-kofi');
  });

  it('a direct login asks for the salt, and stops to show the personalisation when it is a first access', async () => {
    const serveur = serveurFactice({
      'GET /api/wifi/salt': () => ({ corps: { ok: true, sel_hex: 'd4', a_mot_de_passe: true, premier_acces: true } }),
      'POST /api/wifi/login': LOGIN_OK,
    });
    const s = saisie({ nouveauMotDePasse: '', confirmationMotDePasse: '', nouveauPin: '', confirmationPin: '' });
    const r = await seConnecter(s, ACCES_INITIAL, 'x');
    expect(r).toEqual({ acces: { ...ACCES_INITIAL, sel: 'd4', aMotDePasse: true, premierAcces: true }, erreur: MESSAGES_CLIENT.premierAccesDetecte });
    expect(serveur.requetes.map((q) => q.chemin)).toEqual(['/api/wifi/salt?identifiant=kofi']);

    // With the block filled, the same PIN is still refused before the login request.
    const r2 = await seConnecter(saisie({ nouveauPin: '246810', confirmationPin: '246810' }), r.acces, 'x');
    expect(r2.erreur).toBe(MESSAGES_CLIENT.pinIdentique);
    expect(serveur.vers('/api/wifi/login')).toHaveLength(0);
  });

  it('a direct login of a personalised account sends no new values', async () => {
    const serveur = serveurFactice({
      'GET /api/wifi/salt': () => ({ corps: { ok: true, sel_hex: 'd4', a_mot_de_passe: false, premier_acces: false } }),
      'POST /api/wifi/login': LOGIN_OK,
    });
    const r = await seConnecter(saisie({ motDePasse: '' }), ACCES_INITIAL, 'x');
    expect(r.reponse).toBeDefined();
    expect(serveur.vers('/api/wifi/login')[0].corps).toMatchObject({
      pin_hash_hex: 'h(246810|d4)',
      mot_de_passe_hash_hex: '',
      code_invite: '',
      nouveau_sel_hex: '',
      nouveau_pin_hash_hex: '',
      nouveau_mdp_hash_hex: '',
    });
  });

  it.each([
    { nom: 'unknown account', routes: { 'GET /api/wifi/salt': () => ({ statut: 404, corps: { ok: false, erreur: 'Identifiant collaborateur introuvable sur l\'appareil maître.' } }) }, erreur: "Identifiant collaborateur introuvable sur l'appareil maître." },
    { nom: 'salt answer without salt', routes: { 'GET /api/wifi/salt': () => ({ corps: { ok: true } }) }, erreur: MESSAGES_CLIENT.compteIntrouvable },
    {
      nom: 'wrong PIN',
      routes: { 'GET /api/wifi/salt': () => ({ corps: { ok: true, sel_hex: 'd4', a_mot_de_passe: true } }), 'POST /api/wifi/login': () => ({ statut: 401, corps: { ok: false, erreur: 'Code PIN incorrect.' } }) },
      erreur: 'Code PIN incorrect.',
    },
    {
      nom: 'a login answer without token',
      routes: { 'GET /api/wifi/salt': () => ({ corps: { ok: true, sel_hex: 'd4', a_mot_de_passe: true } }), 'POST /api/wifi/login': () => ({ corps: { ok: true } }) },
      erreur: MESSAGES_CLIENT.connexionRefusee,
    },
    { nom: 'the network', routes: { 'GET /api/wifi/salt': () => 'reseau' as const }, erreur: MESSAGES_CLIENT.erreurCommunication },
  ] as { nom: string; routes: Record<string, Route>; erreur: string }[])('$nom', async ({ routes, erreur }) => {
    serveurFactice(routes);
    const r = await seConnecter(saisie(), ACCES_INITIAL, 'x');
    expect(r.erreur).toBe(erreur);
    expect(sessionStorage.getItem(CLE_SESSION_WIFI_TOKEN)).toBeNull();
  });
});
