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

/** Reads of the two tables, when a change came in meanwhile, before the last one is given anyway. */
const ESSAIS_RECONSTRUCTION = 3;

let reconstruction: Promise<TallyAlertes> | null = null;

/**
 * Reads both tables as the screens do (ranges of keys in one read-only
 * transaction each, every record reduced to its share as it arrives), then
 * writes the row unless either table changed meanwhile, in which case it
 * reads again. Callers meanwhile share the same reading: the writes of a busy
 * start would otherwise each start one of 50,000 records.
 */
export function reconstruireTalliesAlertes(): Promise<TallyAlertes> {
  reconstruction ??= (async () => {
    try {
      let tables: TallyAlertes = {};
      for (let essai = 0; essai < ESSAIS_RECONSTRUCTION; essai++) {
        const depart = changementsAlertes();
        const e = new EcartsAlertes();
        for (const nom of TABLES_ALERTES) {
          await lireToutesFiches(nom, (lot: FicheModule[]) => {
            for (const f of lot) e.remplacer(nom, undefined, f);
          });
        }
        tables = ajouterEcarts({}, e) ?? {};
        const ecrit = await base().transaction('rw', [meta()], async () => {
          // Asked first, so that the check runs once the transaction is under way:
          // a write committed before it has been told by then.
          await lireTalliesAlertes();
          if (changementsAlertes() !== depart) return false;
          await ecrire(tables);
          return true;
        });
        if (ecrit) break;
      }
      return tables;
    } finally {
      reconstruction = null;
    }
  })();
  return reconstruction;
}
