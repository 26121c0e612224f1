import { useCallback, useEffect, useMemo, useState } from 'react';

import { droitsDuRole, type Compte } from '../../access';
import { MODULES, compterFichesHorsFormation, ecrivainLocal } from '../../records';
import { useChangements } from '../../ui';
import type { CleEcran } from './registre';
import { useNavigation } from './useNavigation';

const TABLES_MODULES = MODULES.map((m) => m.table);

export type Coquille = ReturnType<typeof useCoquille>;

/**
 * The workspace state that must survive a lock: screen, history, training
 * mode and counts. It lives above the lock screen; `actif` says whether the
 * workspace is on screen (an account is open and unlocked).
 */
export function useCoquille(compte: Compte | null, modeCollaborateur: boolean, actif: boolean) {
  const role = compte?.role;
  const droits = useMemo(() => droitsDuRole(role), [role]);
  // Unknown until the first count: the dashboard must not offer samples on a guess.
  const [compteurs, setCompteurs] = useState<Record<string, number> | null>(null);
  const [modeFormation, setModeFormation] = useState(false);
  // Grows on each arrival, so a screen opened again while shown reloads.
  const [visite, setVisite] = useState(0);

  const recompter = useCallback(async () => {
    try {
      setCompteurs(await compterFichesHorsFormation());
    } catch {
      /* counts stay as they were; the module screens report their own read errors */
    }
  }, []);

  // Counted when the workspace comes on screen: after start-up with an open session, set-up or unlock.
  useEffect(() => {
    if (actif) void recompter();
  }, [actif, recompter]);

  // Counts follow every committed write, whoever made it (a sample run, a pull, a restore).
  useChangements(TABLES_MODULES, () => void recompter());

  const surArrivee = useCallback(
    (ecran: CleEcran) => {
      if (ecran === 'accueil') void recompter();
      setVisite((v) => v + 1);
    },
    [recompter],
  );
  const nav = useNavigation(droits, modeCollaborateur, surArrivee, actif);

  // Where module screens write on this computer: the store, flagged while training.
  const identifiant = compte?.identifiant ?? '';
  const ecrivain = useMemo(() => ecrivainLocal(identifiant, modeFormation), [identifiant, modeFormation]);

  return { droits, compteurs, recompter, modeFormation, setModeFormation, visite, nav, ecrivain };
}
