// Change events of the store: after each committed write the writer names the
// tables it touched, and open screens follow instead of reloading on guesses.
// Each commit gives one event, delivered synchronously once the write is
// durable; events are not coalesced.

export type Ecouteur = (tables: ReadonlySet<string>) => void;

const ecouteurs = new Set<Ecouteur>();

/** Returns the unsubscribe function. */
export function surChangement(ecouteur: Ecouteur): () => void {
  // A wrapper per call, so that one function subscribed twice is called twice
  // and each unsubscribe removes only its own subscription.
  const abonnement: Ecouteur = (tables) => ecouteur(tables);
  ecouteurs.add(abonnement);
  return () => {
    ecouteurs.delete(abonnement);
  };
}

/** Called by the store once a write has committed; never from inside a transaction. */
export function signalerChangement(tables: Iterable<string>): void {
  const ensemble: ReadonlySet<string> = new Set(tables);
  if (ensemble.size === 0) return;
  for (const ecouteur of [...ecouteurs]) {
    try {
      ecouteur(ensemble);
    } catch (e) {
      // A failing screen must not fail the write that has already committed,
      // nor keep the other screens from hearing about it.
      console.error(e);
    }
  }
}
