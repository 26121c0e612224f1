// Plain reads and writes of the key tables, for the subsystems that must not touch Dexie.
import { MODULES } from '../catalogue';
import { TABLE_COMPTES, TABLE_FORMATION, TABLE_META, TABLE_PARAMETRES } from '../cles';
import { signalerApresValidation, table } from './base';
import { lireComptesGardes, lireComptesTables, type ComptesTables } from './comptage';

interface Cle {
  cle: string;
  valeur: unknown;
}

export function listerComptes<T extends { id: string } = { id: string } & Record<string, unknown>>(): Promise<T[]> {
  return table<T>(TABLE_COMPTES).toArray();
}

export function lireCompte<T extends { id: string } = { id: string } & Record<string, unknown>>(
  id: string,
): Promise<T | undefined> {
  return table<T>(TABLE_COMPTES).get(id);
}

export async function ecrireCompte<T extends { id: string }>(compte: T): Promise<void> {
  await table<T>(TABLE_COMPTES).put(compte);
  signalerApresValidation([TABLE_COMPTES]);
}

/** The stored `valeur`, or undefined when the key is absent. */
export async function lireParametre<T = unknown>(cle: string): Promise<T | undefined> {
  return (await table<Cle>(TABLE_PARAMETRES).get(cle))?.valeur as T | undefined;
}

export async function ecrireParametre(cle: string, valeur: unknown): Promise<void> {
  await table<Cle>(TABLE_PARAMETRES).put({ cle, valeur });
  signalerApresValidation([TABLE_PARAMETRES]);
}

export async function lireMeta<T = unknown>(cle: string): Promise<T | undefined> {
  return (await table<Cle>(TABLE_META).get(cle))?.valeur as T | undefined;
}

export async function ecrireMeta(cle: string, valeur: unknown): Promise<void> {
  await table<Cle>(TABLE_META).put({ cle, valeur });
  signalerApresValidation([TABLE_META]);
}

/**
 * A meta row that only this page reads (bookkeeping no screen, snapshot or
 * export shows): written without telling listeners, so a loop that records
 * its progress after each step does not wake them each time.
 */
export async function ecrireMetaInterne(cle: string, valeur: unknown): Promise<void> {
  await table<Cle>(TABLE_META).put({ cle, valeur });
}

function parModule(parTable: ComptesTables, formation: boolean): Record<string, number> {
  const comptes: Record<string, number> = {};
  for (const module of MODULES) {
    const c = parTable[module.table];
    comptes[module.id] = formation ? c.formation : c.fiches;
  }
  return comptes;
}

async function compterFiches(formation: boolean): Promise<Record<string, number>> {
  return parModule(await lireComptesTables(), formation);
}

/** Per module id, the number of records not written in training mode. */
export function compterFichesHorsFormation(): Promise<Record<string, number>> {
  return compterFiches(false);
}

/** The same counts when they are kept already, else null: one row read, never the records. */
export async function compterFichesHorsFormationGardees(): Promise<Record<string, number> | null> {
  const parTable = await lireComptesGardes();
  return parTable && parModule(parTable, false);
}

/** Per module id, the number of practice records (written in training mode). */
export function compterFichesFormation(): Promise<Record<string, number>> {
  return compterFiches(true);
}

/** Every row of the training results table, as stored. */
export function listerLignesFormation(): Promise<Record<string, unknown>[]> {
  return table<Record<string, unknown>>(TABLE_FORMATION).toArray();
}

/** Inserts or replaces one learner's result for one module. */
export async function ecrireLigneFormation<T extends { id: string }>(ligne: T): Promise<void> {
  await table<T>(TABLE_FORMATION).put(ligne);
  signalerApresValidation([TABLE_FORMATION]);
}
