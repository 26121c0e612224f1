// Screens follow the store's change events: the callback runs after each
// committed write that touches one of the given tables (null: any table).
import { useEffect, useRef } from 'react';
import { surChangement } from '../records';

export function useChangements(tables: readonly string[] | null, surChange: () => void): void {
  // The latest callback is read at event time, so a new closure on every
  // render neither resubscribes nor misses an event.
  const rappel = useRef(surChange);
  rappel.current = surChange;
  const cle = tables === null ? null : [...tables].sort().join('|');
  useEffect(() => {
    const suivies = cle === null ? null : new Set(cle.split('|').filter(Boolean));
    return surChangement((changees) => {
      if (suivies === null || [...changees].some((t) => suivies.has(t))) rappel.current();
    });
  }, [cle]);
}
