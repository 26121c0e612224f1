// The device's stable source, digest and short label ("ATL-1A2B3C4D").
import { CLE_LOCALE_DEVICE_ID, IDENTIFIANT_PAQUET, empreinteSha256, nouvelUuid } from '../records';

import { appelerAndroid, pontAndroid, pontHote } from './pont';

const SOURCE_HOTE_ABSENTE = 'POSTE-LOCAL-FALLBACK';
const SOURCE_ANDROID_ABSENTE = 'ANDROID-FALLBACK';

export interface LibelleAppareil {
  source: string;
  empreinte: string;
  libelle: string;
}

async function sourceHote(): Promise<string | null> {
  const hote = pontHote();
  if (!hote) return null;
  try {
    const valeur = String((await hote.invoke('lire_source_appareil', {})) ?? '').trim();
    return valeur && valeur !== SOURCE_HOTE_ABSENTE ? valeur : null;
  } catch {
    return null;
  }
}

async function sourceAndroid(): Promise<string | null> {
  const android = pontAndroid();
  if (!android) return null;
  try {
    const reponse = (await appelerAndroid(android, 'getAndroidId')) as { id?: unknown } | null | undefined;
    const valeur = String(reponse?.id ?? '').trim();
    return valeur && valeur !== SOURCE_ANDROID_ABSENTE ? valeur : null;
  } catch {
    return null;
  }
}

// Without storage (private mode, blocked cookies) the identifier lasts as long as the page.
let sourceSansStockage: string | null = null;

function sourceNavigateur(): string {
  try {
    const existante = globalThis.localStorage.getItem(CLE_LOCALE_DEVICE_ID);
    if (existante) return existante;
    const nouvelle = `APP-${nouvelUuid()}`;
    globalThis.localStorage.setItem(CLE_LOCALE_DEVICE_ID, nouvelle);
    return nouvelle;
  } catch {
    sourceSansStockage ??= `APP-${nouvelUuid()}`;
    return sourceSansStockage;
  }
}

/** Host machine identifier, else Android identifier, else a random one kept in local storage. */
export async function lireSourceAppareil(): Promise<string> {
  return (await sourceHote()) ?? (await sourceAndroid()) ?? sourceNavigateur();
}

export function empreinteAppareil(source: string): string {
  return empreinteSha256(`${source}|${IDENTIFIANT_PAQUET}`);
}

export function libelleCourtAppareil(empreinte: string): string {
  return `ATL-${empreinte.slice(0, 8).toUpperCase()}`;
}

export async function calculerLibelleAppareil(): Promise<LibelleAppareil> {
  const source = await lireSourceAppareil();
  const empreinte = empreinteAppareil(source);
  return { source, empreinte, libelle: libelleCourtAppareil(empreinte) };
}
