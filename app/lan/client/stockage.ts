// What a collaborator's browser keeps: the LAN session token in the tab's
// session storage (a reload keeps it, closing the tab ends it) and the offline
// queue in local storage, which belongs to the browser and not to an account.
import { CLE_LOCALE_WIFI_OFFLINE_QUEUE, CLE_SESSION_WIFI_TOKEN, estObjet, type FicheModule } from '../../records';
import { ecrireCle, lireCle, retirerCle, stockageLocal, stockageSession } from '../../ui';

/** A mutation request as the server reads it, without `force`. */
export interface RequeteMutation {
  op_uuid: string;
  type: string;
  table: string;
  record?: FicheModule;
  id?: string;
  base_version?: number;
  cree_le?: string;
}

export function lireJeton(): string {
  return lireCle(stockageSession(), CLE_SESSION_WIFI_TOKEN) ?? '';
}

export function ecrireJeton(jeton: string): void {
  ecrireCle(stockageSession(), CLE_SESSION_WIFI_TOKEN, jeton);
}

export function oublierJeton(): void {
  retirerCle(stockageSession(), CLE_SESSION_WIFI_TOKEN);
}


/** Anything unreadable or not a list reads as an empty queue; entries that are not objects are skipped. */
export function lireFile(): RequeteMutation[] {
  const texte = lireCle(stockageLocal(), CLE_LOCALE_WIFI_OFFLINE_QUEUE);
  if (!texte) return [];
  try {
    const liste: unknown = JSON.parse(texte);
    return Array.isArray(liste) ? (liste.filter(estObjet) as unknown as RequeteMutation[]) : [];
  } catch {
    return [];
  }
}

export function ecrireFile(file: readonly RequeteMutation[]): void {
  ecrireCle(stockageLocal(), CLE_LOCALE_WIFI_OFFLINE_QUEUE, JSON.stringify(file));
}

/** Appends a request; one already queued with the same `op_uuid` leaves first. */
export function mettreEnFile(requete: RequeteMutation): RequeteMutation[] {
  const file = lireFile().filter((r) => r.op_uuid !== requete.op_uuid);
  file.push(requete);
  ecrireFile(file);
  return file;
}
