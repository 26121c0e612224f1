// The local database: its tables and index lists. Dexie is used only in this folder.
import Dexie, { type Table } from 'dexie';
import { signalerChangement, type DetailsChangement } from '../changements';
import { MODULES, indexTableModule, moduleParTable } from '../catalogue';
import type { FicheModule } from '../catalogue-types';
import {
  NOM_BASE,
  TABLE_COMPTES,
  TABLE_FORMATION,
  TABLE_JOURNAL,
  TABLE_META,
  TABLE_PARAMETRES,
} from '../cles';

/** Index lists as Dexie schema strings, primary key first. */
export function schemaBase(): Record<string, string> {
  const schema: Record<string, string> = {
    [TABLE_COMPTES]: 'id, identifiant, role, actif',
    [TABLE_PARAMETRES]: 'cle',
    [TABLE_JOURNAL]: 'id, horodatage, action, cible',
    [TABLE_META]: 'cle',
    [TABLE_FORMATION]: 'id, apprenant_id, module_id, etat',
  };
  for (const module of MODULES) schema[module.table] = indexTableModule(module).join(', ');
  return schema;
}

let courante: Dexie | null = null;

function creerBase(nom: string): Dexie {
  courante?.close();
  const db = new Dexie(nom);
  db.version(1).stores(schemaBase());
  courante = db;
  return db;
}

/** Makes this database the current one; tests and benches pass a name of their own. */
export function ouvrirBase(nom: string = NOM_BASE): void {
  creerBase(nom);
}

export function fermerBase(): void {
  courante?.close();
  courante = null;
}

/** The name of the database in use: a worker opens the same one. */
export function nomBaseCourante(): string {
  return courante?.name ?? NOM_BASE;
}

export function base(): Dexie {
  return courante ?? creerBase(NOM_BASE);
}

export function table<T = Record<string, unknown>, K = string>(nom: string): Table<T, K> {
  return base().table<T, K>(nom);
}

/** The save and the group delete write only module tables. */
export function tableModule(nom: string): string {
  if (!moduleParTable(nom)) throw new Error(`Table de module inconnue : ${nom}`);
  return nom;
}

/**
 * Tells listeners which tables a write changed, once it has committed. Inside a
 * caller's transaction nothing is durable yet: the caller signals after its
 * own commit.
 */
export function signalerApresValidation(tables: Iterable<string>, details?: DetailsChangement): void {
  if (Dexie.currentTransaction) return;
  signalerChangement(tables, details);
}

/** Details of a commit that wrote and removed records of one table. */
export function detailTable(
  nomTable: string,
  ecrites: readonly FicheModule[],
  supprimees: readonly string[] = [],
): DetailsChangement {
  return new Map([[nomTable, { ecrites, supprimees }]]);
}
