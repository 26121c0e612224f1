// A scripted LAN server behind `fetch`, for the client's tests: each route
// answers from a handler; every request is recorded in order.
import { vi } from 'vitest';

export interface RequeteVue {
  methode: string;
  chemin: string;
  entetes: Record<string, string>;
  corps: Record<string, unknown> | null;
}

export interface ReponseScriptee {
  statut?: number;
  /** An object is sent as JSON; a string as it is (text/plain unless said otherwise). */
  corps?: unknown;
  entetes?: Record<string, string>;
}

/** Returning `'reseau'` makes that request fail like an unreachable server. */
export type Route = (r: RequeteVue) => ReponseScriptee | 'reseau' | Promise<ReponseScriptee | 'reseau'>;

export function serveurFactice(routes: Record<string, Route>) {
  const requetes: RequeteVue[] = [];
  const fetchFactice = vi.fn(async (entree: string | URL | Request, init?: RequestInit) => {
    const adresse = new URL(String(entree), 'http://192.168.1.20:47820/');
    const entetes: Record<string, string> = {};
    new Headers(init?.headers).forEach((v, k) => (entetes[k] = v));
    let corps: Record<string, unknown> | null = null;
    if (typeof init?.body === 'string') corps = JSON.parse(init.body) as Record<string, unknown>;
    const vue: RequeteVue = { methode: init?.method ?? 'GET', chemin: adresse.pathname + adresse.search, entetes, corps };
    requetes.push(vue);
    const route = routes[vue.methode + ' ' + adresse.pathname];
    const reponse = route ? await route(vue) : { statut: 404, corps: { ok: false, erreur: 'Ressource introuvable.' } };
    if (reponse === 'reseau') throw new TypeError('Failed to fetch');
    const statut = reponse.statut ?? 200;
    const json = typeof reponse.corps !== 'string';
    const texte = reponse.corps === undefined || statut === 304 ? null : json ? JSON.stringify(reponse.corps) : (reponse.corps as string);
    return new Response(texte, {
      status: statut,
      headers: { 'Content-Type': json ? 'application/json; charset=utf-8' : 'text/plain', ...reponse.entetes },
    });
  });
  vi.stubGlobal('fetch', fetchFactice);
  return {
    requetes,
    fetch: fetchFactice,
    vers: (chemin: string) => requetes.filter((r) => r.chemin.split('?')[0] === chemin),
  };
}
