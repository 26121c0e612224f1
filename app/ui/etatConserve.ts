// Screen state that outlives the screen: leaving a screen and coming back
// finds it as it was, for the life of the page (a reload starts afresh).
import { useCallback, useState } from 'react';

const memoire = new Map<string, unknown>();

export function useEtatConserve<T>(cle: string, initial: T | (() => T)): [T, (suite: T | ((avant: T) => T)) => void] {
  const [valeur, setValeur] = useState<T>(() => {
    if (memoire.has(cle)) return memoire.get(cle) as T;
    const v = typeof initial === 'function' ? (initial as () => T)() : initial;
    memoire.set(cle, v);
    return v;
  });
  const changer = useCallback(
    (suite: T | ((avant: T) => T)) =>
      setValeur((avant) => {
        const v = typeof suite === 'function' ? (suite as (avant: T) => T)(avant) : suite;
        memoire.set(cle, v);
        return v;
      }),
    [cle],
  );
  return [valeur, changer];
}

/** Forgets the kept states whose key starts with `prefixe` (typed input on a lock, for one). */
export function oublierEtatsConserves(prefixe: string): void {
  for (const cle of [...memoire.keys()]) if (cle.startsWith(prefixe)) memoire.delete(cle);
}
