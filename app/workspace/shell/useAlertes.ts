import { useEffect, useMemo, useState } from 'react';

import type { TablesSnapshot } from '../../lan';
import { SuiviAlertes, compterAlertes, jourNumero, type CompteAlertes } from '../../rapports';

/** The dashboard's first paint comes first: the tables behind the alerts are read after it. */
const DELAI_DEMARRAGE_MS = 1500;
/** A repair becomes overdue at midnight without any write: the count looks at the clock this often. */
const VERIFICATION_JOUR_MS = 60_000;

/**
 * Alert counts for a role that may open the report: the owner's follow the
 * store's change events, a collaborator's come from its snapshot.
 */
export function useAlertes(actif: boolean, formation: boolean, snapshot: TablesSnapshot | undefined): CompteAlertes | null {
  const [compte, setCompte] = useState<CompteAlertes | null>(null);
  const externe = snapshot !== undefined && !formation;
  useEffect(() => {
    if (!actif || externe) return;
    const suivi = new SuiviAlertes(formation);
    let arret: (() => void) | null = null;
    const depart = setTimeout(() => {
      arret = suivi.demarrer(setCompte);
    }, DELAI_DEMARRAGE_MS);
    const jour = setInterval(() => {
      const c = suivi.compte();
      if (c) setCompte((avant) => (avant && avant.retard === c.retard && avant.aCommander === c.aCommander ? avant : c));
    }, VERIFICATION_JOUR_MS);
    return () => {
      clearTimeout(depart);
      clearInterval(jour);
      arret?.();
      setCompte(null);
    };
  }, [actif, formation, externe]);
  const duSnapshot = useMemo(
    () => (actif && externe && snapshot ? compterAlertes(snapshot, formation, jourNumero(new Date())) : null),
    [actif, externe, snapshot, formation],
  );
  return externe ? duSnapshot : compte;
}
