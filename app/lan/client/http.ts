// The collaborator's side of the LAN API: detection, join, salt, login,
// snapshot, mutation, logout. Plain HTTP on the shop's Wi-Fi: nothing here
// needs a secure context.
import { deriverEmpreinte, genererSel } from '../../access';
import { pontAndroid, pontHote } from '../../host';
import { estObjet } from '../../records';
import { MESSAGES_CLIENT } from './messages';
import { ecrireJeton, oublierJeton, type RequeteMutation } from './stockage';

export type ReponseJson = Record<string, unknown>;

export interface Detection {
  estSecondaire: boolean;
  app_nom?: string;
  app_version?: string;
  structure_nom?: string;
  revision?: number;
  /** The URL's `invite` parameter, trimmed; empty when absent. */
  inviteParam: string;
}

/** What detection looks at; the browser's own by default. */
export interface EnvironnementDetection {
  url: string;
  /** The index page carries the LAN server's marker. */
  marque: boolean;
  /** A desktop host or Android bridge is present. */
  pont: boolean;
}

export function environnementNavigateur(): EnvironnementDetection {
  return {
    url: typeof location === 'undefined' ? 'http://localhost/' : location.href,
    marque: typeof document !== 'undefined' && document.querySelector('meta[name="talven-wifi-host"]') !== null,
    pont: pontHote() !== null || pontAndroid() !== null,
  };
}

const texte = (v: unknown): string | undefined => (typeof v === 'string' ? v : undefined);

/**
 * Is this page a collaborator's? Only a page that the LAN server marked, or
 * that came through an invitation or the join path, asks the server; the
 * owner's own window and any other web server never do.
 */
export async function detecterModeCollaborateur(env: EnvironnementDetection = environnementNavigateur()): Promise<Detection> {
  const adresse = new URL(env.url, 'http://localhost/');
  const inviteParam = (adresse.searchParams.get('invite') ?? '').trim();
  const cheminRejoindre = adresse.pathname.includes('/rejoindre-equipe');
  const invite = cheminRejoindre || inviteParam !== '';
  if (env.pont && !invite) return { estSecondaire: false, inviteParam };
  if (!env.marque && !invite) return { estSecondaire: false, inviteParam };
  const repli: Detection = { estSecondaire: invite, inviteParam };
  try {
    const r = await fetch('/api/wifi/info', { headers: { Accept: 'application/json' }, cache: 'no-store' });
    if (!r.ok) return repli;
    if (!(r.headers.get('Content-Type') ?? '').includes('application/json')) return { estSecondaire: false, inviteParam };
    const info: unknown = await r.json();
    if (!estObjet(info) || info.mode_principal !== true) return repli;
    return {
      estSecondaire: true,
      app_nom: texte(info.app_nom),
      app_version: texte(info.app_version),
      structure_nom: texte(info.structure_nom),
      revision: typeof info.revision === 'number' ? info.revision : undefined,
      inviteParam,
    };
  } catch {
    return repli;
  }
}

async function posterJson(chemin: string, corps: unknown, jeton?: string): Promise<Response> {
  const entetes: Record<string, string> = { 'Content-Type': 'application/json' };
  if (jeton !== undefined) entetes.Authorization = 'Bearer ' + jeton;
  return fetch(chemin, { method: 'POST', headers: entetes, body: JSON.stringify(corps), cache: 'no-store' });
}

async function jsonObjet(r: Response): Promise<ReponseJson> {
  const v: unknown = await r.json();
  return estObjet(v) ? v : {};
}

/** The join endpoint's answer; a network failure (or an answer that is not JSON) is thrown. */
export async function rejoindreEquipe(code: string, libelleAppareil: string): Promise<ReponseJson> {
  return jsonObjet(await posterJson('/api/wifi/rejoindre', { code, device_label: libelleAppareil }));
}

export async function lireSel(identifiant: string): Promise<ReponseJson> {
  const r = await fetch('/api/wifi/salt?identifiant=' + encodeURIComponent(identifiant), {
    headers: { Accept: 'application/json' },
    cache: 'no-store',
  });
  return jsonObjet(r);
}

export interface DemandeConnexion {
  identifiant: string;
  sel: string;
  pin: string;
  /** Empty when the account has no password. */
  motDePasse: string;
  /** The validated invitation code, or empty text. */
  code: string;
  nouveauPin: string;
  nouveauMotDePasse: string;
  libelleAppareil: string;
}

/**
 * The digests of a login: up to four PBKDF2 runs of 600,000 iterations, which
 * do not depend on each other and so run side by side (each library run in its
 * own worker where WebCrypto is missing).
 */
export async function empreintesConnexion(d: DemandeConnexion): Promise<Record<string, string>> {
  const nouveau = /^\d{6}$/.test(d.nouveauPin);
  const nouveauSel = nouveau ? genererSel() : '';
  const [pin, mdp, nouveauPinHash, nouveauMdpHash] = await Promise.all([
    deriverEmpreinte(d.pin, d.sel),
    d.motDePasse ? deriverEmpreinte(d.motDePasse, d.sel) : '',
    nouveau ? deriverEmpreinte(d.nouveauPin, nouveauSel) : '',
    nouveau && d.nouveauMotDePasse.length >= 6 ? deriverEmpreinte(d.nouveauMotDePasse, nouveauSel) : '',
  ]);
  return {
    pin_hash_hex: pin,
    mot_de_passe_hash_hex: mdp,
    nouveau_sel_hex: nouveauSel,
    nouveau_pin_hash_hex: nouveauPinHash,
    nouveau_mdp_hash_hex: nouveauMdpHash,
  };
}

/** The login endpoint's answer; the token is stored when the login succeeded. */
export async function connecterCollaborateur(d: DemandeConnexion): Promise<ReponseJson> {
  const empreintes = await empreintesConnexion(d);
  const reponse = await jsonObjet(
    await posterJson('/api/wifi/login', {
      identifiant: d.identifiant,
      pin_hash_hex: empreintes.pin_hash_hex,
      mot_de_passe_hash_hex: empreintes.mot_de_passe_hash_hex,
      code_invite: d.code,
      nouveau_sel_hex: empreintes.nouveau_sel_hex,
      nouveau_pin_hash_hex: empreintes.nouveau_pin_hash_hex,
      nouveau_mdp_hash_hex: empreintes.nouveau_mdp_hash_hex,
      device_label: d.libelleAppareil,
    }),
  );
  if (reponse.ok === true && typeof reponse.token === 'string' && reponse.token) ecrireJeton(reponse.token);
  return reponse;
}

/**
 * The last validator the server gave for this token's snapshot. `fetch` with
 * `no-store` never revalidates on its own, so the client keeps it and sends it.
 */
export interface ValidateurSnapshot {
  jeton: string;
  etag: string;
  /**
   * The revision and server start of the tables this client holds: the
   * server then sends only what changed since. Absent when it holds none.
   */
  revision?: number;
  serie?: string;
}

export interface LectureSnapshot extends ReponseJson {
  ok?: unknown;
  revoque?: boolean;
  erreur?: string;
  /** 304: the server's snapshot is the one this client last received. */
  nonModifie?: boolean;
}

export async function lireSnapshot(jeton: string, validateur?: ValidateurSnapshot): Promise<LectureSnapshot> {
  const entetes: Record<string, string> = { Authorization: 'Bearer ' + jeton, Accept: 'application/json' };
  const etagConnu = validateur && validateur.jeton === jeton ? validateur.etag : '';
  if (etagConnu) entetes['If-None-Match'] = etagConnu;
  // Asked even holding nothing, so that the answer names the server's start for the next read.
  const tenue = validateur && validateur.jeton === jeton && validateur.revision !== undefined;
  const depuis = validateur ? '?depuis=' + (tenue ? String(validateur.revision) + '&serie=' + encodeURIComponent(validateur.serie ?? '') : '0') : '';
  let r: Response;
  try {
    r = await fetch('/api/wifi/snapshot' + depuis, { headers: entetes, cache: 'no-store' });
  } catch {
    return { ok: false, erreur: MESSAGES_CLIENT.reseauInaccessible };
  }
  if (r.status === 304) {
    // Only meaningful as an answer to the validator this client sent.
    return etagConnu ? { ok: true, nonModifie: true } : { ok: false, erreur: MESSAGES_CLIENT.reseauInaccessible };
  }
  if (r.status === 401 || r.status === 403) {
    if (validateur) Object.assign(validateur, { jeton: '', etag: '', revision: undefined, serie: undefined });
    const corps = await jsonObjet(r).catch(() => ({}) as ReponseJson);
    return { ok: false, revoque: true, erreur: texte(corps.erreur) || MESSAGES_CLIENT.snapshotRevoque };
  }
  let corps: ReponseJson;
  try {
    const v: unknown = await r.json();
    if (!estObjet(v)) return { ok: false, erreur: MESSAGES_CLIENT.reseauInaccessible };
    corps = v;
  } catch {
    return { ok: false, erreur: MESSAGES_CLIENT.reseauInaccessible };
  }
  if (validateur && r.ok && corps.ok === true) Object.assign(validateur, { jeton, etag: r.headers.get('ETag') ?? '' });
  return corps;
}

export interface ResultatMutation extends ReponseJson {
  ok: boolean;
  revoque?: boolean;
  horsLigne?: boolean;
  conflit?: boolean;
  current?: Record<string, unknown>;
  erreur?: string;
}

/** Sends one mutation and maps the server's answer to what the page acts on. */
export async function envoyerMutation(jeton: string, requete: RequeteMutation, force: boolean): Promise<ResultatMutation> {
  const horsLigne: ResultatMutation = { ok: false, horsLigne: true, erreur: MESSAGES_CLIENT.horsLigneEnvoi };
  let r: Response;
  try {
    r = await posterJson('/api/wifi/mutate', { ...requete, force }, jeton);
  } catch {
    return horsLigne;
  }
  let corps: ReponseJson | null = null;
  try {
    const v: unknown = await r.json();
    corps = estObjet(v) ? v : {};
  } catch {
    corps = null;
  }
  const erreur = (defaut: string) => texte(corps?.erreur) || defaut;
  if (r.status === 401) return { ok: false, revoque: true, erreur: erreur(MESSAGES_CLIENT.mutationRevoquee) };
  if (r.status === 403) return { ok: false, erreur: erreur(MESSAGES_CLIENT.refusRole) };
  if (r.status === 409) {
    return {
      ok: false,
      conflit: true,
      current: estObjet(corps?.current) ? corps.current : undefined,
      revision: corps?.revision,
      erreur: erreur(MESSAGES_CLIENT.conflitVersion),
    };
  }
  if (corps === null) return horsLigne;
  return { ...corps, ok: corps.ok === true };
}

/** Forgets the token at once, then tells the server; a server out of reach changes nothing. */
export async function deconnecterCollaborateur(jeton: string): Promise<void> {
  oublierJeton();
  try {
    await posterJson('/api/wifi/logout', {}, jeton);
  } catch {
    // The server's session ends on its own when it expires.
  }
}
