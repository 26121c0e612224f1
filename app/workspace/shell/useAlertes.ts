import { useEffect, useMemo, useState } from 'react';

import type { TablesSnapshot } from '../../lan';
import { PIECES, REPARATIONS, SuiviAlertes, compterAlertes, jourNumero, type CompteAlertes } from '../../rapports';
import { prelireModule } from '../module';

/** The dashboard's first paint comes first: what reads tables behind it waits this long. */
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
    // Kept tallies come with the dashboard; only a rebuild waits.
    const arret = suivi.demarrer(setCompte, DELAI_DEMARRAGE_MS);
    let prelectures: (() => void)[] = [];
    const depart = setTimeout(() => {
      // The repairs and the parts, which the alerts lead to, are read ahead
      // with their first screenfuls (out of training): they, and the report,
      // then open at once.
      if (!formation) prelectures = [REPARATIONS, PIECES].map((m) => prelireModule(m, false));
    }, DELAI_DEMARRAGE_MS);
    const jour = setInterval(() => {
      const c = suivi.compte();
      if (c) setCompte((avant) => (avant && avant.retard === c.retard && avant.aCommander === c.aCommander ? avant : c));
    }, VERIFICATION_JOUR_MS);
    return () => {
      clearTimeout(depart);
      clearInterval(jour);
      arret();
      prelectures.forEach((p) => p());
      setCompte(null);
    };
  }, [actif, formation, externe]);
  const duSnapshot = useMemo(
    () => (actif && externe && snapshot ? compterAlertes(snapshot, formation, jourNumero(new Date())) : null),
    [actif, externe, snapshot, formation],
  );
  return externe ? duSnapshot : compte;
}
