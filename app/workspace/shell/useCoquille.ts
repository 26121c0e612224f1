import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

import { droitsDuRole, type Compte } from '../../access';
import { compterTables, ecrivainCollaborateur, type OnMutationExterne, type TablesSnapshot } from '../../lan';
import { MODULES, compterFichesHorsFormation, compterFichesHorsFormationGardees, ecrivainLocal, prelirePremiersLots } from '../../records';
import { useChangements } from '../../ui';
import type { CleEcran } from './registre';
import { useNavigation } from './useNavigation';

const TABLES_MODULES = MODULES.map((m) => m.table);

export type Coquille = ReturnType<typeof useCoquille>;

/** In collaborator mode: the owner's data as the LAN client shows it, and where changes go. */
export interface DonneesCollaborateur {
  tables: TablesSnapshot;
  onMutationExterne: OnMutationExterne;
}

/**
 * The workspace state that must survive a lock: screen, history, training
 * mode and counts. It lives above the lock screen; `actif` says whether the
 * workspace is on screen (an account is open and unlocked).
 */
export function useCoquille(compte: Compte | null, modeCollaborateur: boolean, actif: boolean, lan: DonneesCollaborateur | null = null) {
  const role = compte?.role;
  const droits = useMemo(() => droitsDuRole(role), [role]);
  // Unknown until the first count: the dashboard must not offer samples on a guess.
  const [compteurs, setCompteurs] = useState<Record<string, number> | null>(null);
  const [modeFormation, setModeFormation] = useState(false);
  // Grows on each arrival, so a screen opened again while shown reloads.
  const [visite, setVisite] = useState(0);

  const tables = lan?.tables ?? null;
  const tablesCourantes = useRef(tables);
  tablesCourantes.current = tables;

  const recompter = useCallback(async () => {
    // A collaborator counts what the owner's snapshot shows, never this browser's store.
    if (tablesCourantes.current) {
      setCompteurs(compterTables(tablesCourantes.current));
      return;
    }
    try {
      setCompteurs(await compterFichesHorsFormation());
    } catch {
      /* counts stay as they were; the module screens report their own read errors */
    }
  }, []);

  // Read while the lock screen waits for the PIN, the kept row only: the
  // dashboard then comes up with its counts, and the count on arrival follows.
  // The modules' first screenfuls too, so a first open paints rows at once.
  useEffect(() => {
    if (modeCollaborateur || actif) return;
    prelirePremiersLots(TABLES_MODULES);
    let vivant = true;
    compterFichesHorsFormationGardees().then(
      (c) => vivant && c && setCompteurs((avant) => avant ?? c),
      () => undefined,
    );
    return () => {
      vivant = false;
    };
  }, [modeCollaborateur, actif]);

  // Counted when the workspace comes on screen: after start-up with an open session, set-up or unlock.
  useEffect(() => {
    if (actif) void recompter();
  }, [actif, recompter]);

  // A collaborator's counts follow each snapshot that arrives.
  useEffect(() => {
    if (tables && actif) void recompter();
  }, [tables, actif, recompter]);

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

  // A collaborator's go over the LAN, except in training, which stays on this device.
  const identifiant = compte?.identifiant ?? '';
  const onMutationExterne = lan?.onMutationExterne;
  const ecrivain = useMemo(
    () => (onMutationExterne ? ecrivainCollaborateur(onMutationExterne, identifiant, modeFormation) : ecrivainLocal(identifiant, modeFormation)),
    [onMutationExterne, identifiant, modeFormation],
  );

  return { droits, compteurs, recompter, modeFormation, setModeFormation, visite, nav, ecrivain };
}
