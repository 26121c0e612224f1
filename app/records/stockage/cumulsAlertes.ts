// The alerts' tallies in one `meta` row, changed by writes inside their own
// transactions (through the record counts' differences). A row missing, of
// another version, or disagreeing with the record counts is rebuilt once from
// the two tables.
import type { FicheModule } from '../catalogue-types';
import { TABLE_META } from '../cles';
import { compteurChangements } from '../changements';
import { EcartsAlertes, TABLES_ALERTES, ajouterEcarts, type TallyAlertes } from '../cumulsAlertes';
import { base, table } from './base';
import { lireToutesFiches } from './lectureDirecte';

export const CLE_META_CUMULS_ALERTES = 'cumuls_alertes';
const VERSION = 1;

interface Ligne {
  cle: string;
  valeur: unknown;
}

const meta = () => table<Ligne, string>(TABLE_META);

/** The stored tallies, or null without a row of this version. Joins the caller's transaction. */
export async function lireTalliesAlertes(): Promise<TallyAlertes | null> {
  const v = (await meta().get(CLE_META_CUMULS_ALERTES))?.valeur as { version?: unknown; tables?: unknown } | undefined;
  return v?.version === VERSION && v.tables !== null && typeof v.tables === 'object' ? (v.tables as TallyAlertes) : null;
}

const ecrire = (tables: TallyAlertes) => meta().put({ cle: CLE_META_CUMULS_ALERTES, valeur: { version: VERSION, tables } });

/**
 * Adds the differences to the stored row, inside the writer's transaction
 * (which must cover `meta`). Without a row nothing is written: the next read
 * rebuilds, this write included. A figure that would fall below zero means
 * the row was wrong already: it goes, for the same rebuild.
 */
export async function appliquerEcartsAlertes(e: EcartsAlertes): Promise<void> {
  if (e.vide) return;
  const stocke = await lireTalliesAlertes();
  if (!stocke) return;
  const apres = ajouterEcarts(stocke, e);
  if (apres) await ecrire(apres);
  else await meta().delete(CLE_META_CUMULS_ALERTES);
}

/** Committed changes of the two tables: a rebuild read across one is not kept. */
const changementsAlertes = compteurChangements(TABLES_ALERTES);

/**
 * Reads both tables as the screens do (ranges of keys in one read-only
 * transaction each, every record reduced to its share as it arrives), then
 * writes the row unless either table changed meanwhile. Gives the tallies
 * read, written or not.
 */
export async function reconstruireTalliesAlertes(): Promise<TallyAlertes> {
  const depart = changementsAlertes();
  const e = new EcartsAlertes();
  for (const nom of TABLES_ALERTES) {
    await lireToutesFiches(nom, (lot: FicheModule[]) => {
      for (const f of lot) e.remplacer(nom, undefined, f);
    });
  }
  const tables = ajouterEcarts({}, e) ?? {};
  await base().transaction('rw', [meta()], async () => {
    // Asked first, so that the check runs once the transaction is under way:
    // a write committed before it has been told by then.
    await lireTalliesAlertes();
    if (changementsAlertes() !== depart) return;
    await ecrire(tables);
  });
  return tables;
}
