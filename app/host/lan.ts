// The LAN server's commands, as the owner's page calls them. Failures are
// passed on as result records; only the status read falls back to the default.
import { appelerAndroid, pontAndroid, pontHote, texteErreur, type PluginAndroid } from './pont';

export type SessionWifi = Record<string, unknown>;

export interface StatutServeurWifi {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  sessions: SessionWifi[];
  revision: number;
}

export interface ResultatPublication {
  ok: boolean;
  revision: number;
}

export interface ResultatTirage {
  mutations: unknown[];
  comptes_maj: unknown[] | null;
  invitations_maj: unknown[] | null;
  sessions: SessionWifi[];
  revision: number;
}

export type ResultatHote<T> = { ok: true; valeur: T } | { ok: false; message: string };

export const PORT_WIFI_DEFAUT = 47820;

export function statutWifiParDefaut(): StatutServeurWifi {
  return { actif: false, ip: '127.0.0.1', port: PORT_WIFI_DEFAUT, url_base: '', sessions: [], revision: 0 };
}

type Appel =
  | { kind: 'hote'; texte: unknown }
  | { kind: 'android'; reponse: unknown }
  | { kind: 'aucun' };

// Host first, then the Android operation when the shell offers it (the LAN
// operations are optional there), else nothing: the caller's browser fallback.
async function appeler(commande: string, args: Record<string, unknown>, operation: string, argsAndroid?: Record<string, unknown>): Promise<Appel> {
  const hote = pontHote();
  if (hote) return { kind: 'hote', texte: await hote.invoke(commande, args) };
  const android: PluginAndroid | null = pontAndroid();
  if (android && typeof android[operation] === 'function') {
    return { kind: 'android', reponse: await appelerAndroid(android, operation, argsAndroid ?? args) };
  }
  return { kind: 'aucun' };
}

function texteJson(appel: Appel): string {
  if (appel.kind === 'hote') return String(appel.texte ?? '');
  if (appel.kind === 'android') return String((appel.reponse as { json?: unknown } | null | undefined)?.json ?? '');
  return '';
}

function lireJson<T>(appel: Appel): T {
  try {
    return JSON.parse(texteJson(appel)) as T;
  } catch (e) {
    throw new Error(`Réponse illisible du serveur Wi-Fi local : ${texteErreur(e)}`);
  }
}

async function protege<T>(travail: () => Promise<T>): Promise<ResultatHote<T>> {
  try {
    return { ok: true, valeur: await travail() };
  } catch (e) {
    return { ok: false, message: texteErreur(e) };
  }
}

function pageOrigine(): string {
  return globalThis.location?.origin ?? '';
}

export function demarrerServeurWifi(port: number, snapshotJson: string): Promise<ResultatHote<StatutServeurWifi>> {
  return protege(async () => {
    const appel = await appeler('demarrer_serveur_wifi', { port, snapshotJson }, 'startWifiServer');
    if (appel.kind === 'aucun') return { ...statutWifiParDefaut(), url_base: pageOrigine() };
    return { ...statutWifiParDefaut(), ...lireJson<Partial<StatutServeurWifi>>(appel) };
  });
}

export function arreterServeurWifi(): Promise<ResultatHote<void>> {
  return protege(async () => {
    await appeler('arreter_serveur_wifi', {}, 'stopWifiServer');
  });
}

/** Never fails: any failure gives the default stopped status. */
export async function etatServeurWifi(): Promise<StatutServeurWifi> {
  try {
    const appel = await appeler('etat_serveur_wifi', {}, 'wifiServerStatus');
    if (appel.kind === 'aucun') return statutWifiParDefaut();
    return { ...statutWifiParDefaut(), ...lireJson<Partial<StatutServeurWifi>>(appel) };
  } catch {
    return statutWifiParDefaut();
  }
}

export function majSnapshotWifi(snapshotJson: string): Promise<ResultatHote<ResultatPublication>> {
  return protege(async () => {
    const appel = await appeler('maj_snapshot_wifi', { snapshotJson }, 'updateWifiSnapshot');
    if (appel.kind === 'aucun') return { ok: false, revision: 0 };
    return lireJson<ResultatPublication>(appel);
  });
}

export function tirerMutationsWifi(): Promise<ResultatHote<ResultatTirage>> {
  return protege(async () => {
    const appel = await appeler('tirer_mutations_wifi', {}, 'pullWifiMutations');
    const vide: ResultatTirage = { mutations: [], comptes_maj: null, invitations_maj: null, sessions: [], revision: 0 };
    if (appel.kind === 'aucun') return vide;
    return { ...vide, ...lireJson<Partial<ResultatTirage>>(appel) };
  });
}

/**
 * Resolves once a collaborator's change waits to be pulled (`true`), or when
 * the host stops waiting (`false`: a while without one, or sharing off).
 * Only the desktop host has it; elsewhere the pull keeps to its tick.
 */
export function attendreMutationsWifi(): Promise<ResultatHote<boolean>> {
  return protege(async () => {
    const hote = pontHote();
    if (!hote) throw new Error('Attente des modifications indisponible.');
    const r = JSON.parse(String((await hote.invoke('attendre_mutations_wifi', {})) ?? '')) as { en_attente?: unknown };
    return r.en_attente === true;
  });
}

export function revoquerSessionWifi(token: string): Promise<ResultatHote<void>> {
  return protege(async () => {
    await appeler('revoquer_session_wifi', { token }, 'revokeWifiSession');
  });
}
