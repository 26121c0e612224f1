// Change events of the store: after each committed write the writer names the
// tables it touched, and open screens follow instead of reloading on guesses.
// Each commit gives one event, delivered synchronously once the write is
// durable; events are not coalesced. Where the writer knows exactly which
// module records it wrote or removed it says so, so that a screen keeping a
// copy of a table can patch it instead of reading the table again.
import type { FicheModule } from './catalogue-types';

/**
 * What one commit did to one module table: the stored versions it wrote and
 * the ids it removed (ids that were not stored may appear). A changed table
 * without details changed in a way not spelled out (a restore, a purge):
 * whoever keeps a copy of it reads it again.
 */
export interface DetailTable {
  ecrites: readonly FicheModule[];
  supprimees: readonly string[];
}

export type DetailsChangement = ReadonlyMap<string, DetailTable>;

export type Ecouteur = (tables: ReadonlySet<string>, details: DetailsChangement) => void;

const SANS_DETAILS: DetailsChangement = new Map();

const ecouteurs = new Set<Ecouteur>();

/** Returns the unsubscribe function. */
export function surChangement(ecouteur: Ecouteur): () => void {
  // A wrapper per call, so that one function subscribed twice is called twice
  // and each unsubscribe removes only its own subscription.
  const abonnement: Ecouteur = (tables, details) => ecouteur(tables, details);
  ecouteurs.add(abonnement);
  return () => {
    ecouteurs.delete(abonnement);
  };
}

/**
 * How many committed writes touched one of `tables` since the first call: a
 * read taken apart from the writes stands only if the count did not move
 * meanwhile. Listens from its first call on.
 */
export function compteurChangements(tables: readonly string[]): () => number {
  let n = 0;
  let suivi = false;
  return () => {
    if (!suivi) {
      suivi = true;
      surChangement((touchees) => {
        if (tables.some((t) => touchees.has(t))) n++;
      });
    }
    return n;
  };
}

/** Called by the store once a write has committed; never from inside a transaction. */
export function signalerChangement(tables: Iterable<string>, details: DetailsChangement = SANS_DETAILS): void {
  const ensemble: ReadonlySet<string> = new Set(tables);
  if (ensemble.size === 0) return;
  for (const ecouteur of [...ecouteurs]) {
    try {
      ecouteur(ensemble, details);
    } catch (e) {
      // A failing screen must not fail the write that has already committed,
      // nor keep the other screens from hearing about it.
      console.error(e);
    }
  }
}
