import { useEffect, useMemo, useState } from 'react';
import { TABLE_CAISSE, lireCumulsCaisse, lireJoursCaisse, surChangement, type CumulsCaisse, type GroupeCaisse } from '../../records';

interface Lus {
  /** Bumped by each change of the cash book: reads started before it are dropped. */
  version: number;
  mois: GroupeCaisse[] | null;
  jours: ReadonlyMap<number, GroupeCaisse[]>;
}

/**
 * The owner's cash book sums, from the store, with the day groups of the
 * months `coupes` names; read again after each change of the cash book. Null
 * until what the period needs is read, and always when `actif` is false (a
 * collaborator's report sums its snapshot's movements).
 */
export function useCumulsCaisse(actif: boolean, coupes: readonly number[]): CumulsCaisse | null {
  const [lus, setLus] = useState<Lus>({ version: 0, mois: null, jours: new Map() });

  useEffect(() => {
    if (!actif) return;
    let vivant = true;
    let version = 0;
    const lire = () => {
      const v = ++version;
      setLus({ version: v, mois: null, jours: new Map() });
      lireCumulsCaisse().then(
        (mois) => vivant && v === version && setLus((avant) => (avant.version === v ? { ...avant, mois } : avant)),
        // Unreadable sums leave an empty cash section rather than an endless "calcul en cours".
        () => vivant && v === version && setLus((avant) => (avant.version === v ? { ...avant, mois: [] } : avant)),
      );
    };
    lire();
    const arret = surChangement((tables) => {
      if (tables.has(TABLE_CAISSE)) lire();
    });
    return () => {
      vivant = false;
      arret();
    };
  }, [actif]);

  const manquants = coupes.filter((m) => !lus.jours.has(m));
  const cleManquants = manquants.join(',');
  useEffect(() => {
    if (!actif || manquants.length === 0) return;
    const v = lus.version;
    let vivant = true;
    const poser = (jours: ReadonlyMap<number, GroupeCaisse[]>) =>
      vivant && setLus((avant) => (avant.version === v ? { ...avant, jours: new Map([...avant.jours, ...jours]) } : avant));
    lireJoursCaisse(manquants).then(poser, () => poser(new Map(manquants.map((m) => [m, []]))));
    return () => {
      vivant = false;
    };
  }, [actif, lus.version, cleManquants]);

  const pret = actif && lus.mois !== null && manquants.length === 0;
  // The same object while nothing changed: the report is worked out again only when it does.
  return useMemo(() => (pret && lus.mois ? { mois: lus.mois, jours: lus.jours } : null), [pret, lus.mois, lus.jours]);
}
