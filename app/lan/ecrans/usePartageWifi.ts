import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

import type { Compte, Invitation } from '../../access';
import { etatServeurWifi, pontHote, statutWifiParDefaut, type StatutServeurWifi } from '../../host';
import type { ProfilOrganisation } from '../../records';
import { PERIODE_TIRAGE_MS, PartageWifi, type ResultatPartage } from '../partage';

export interface PartageEnCours {
  statut: StatutServeurWifi;
  /** Records read so far for the first snapshot while sharing starts, else null. */
  preparation: number | null;
  basculer: () => Promise<ResultatPartage>;
  revoquer: (token: string, libelle: string) => Promise<ResultatPartage>;
}

/**
 * The owner's sharing, held by the shell: the status read once at start-up,
 * the 2 s pull while sharing is on (set up again when the profile or the
 * invitations change), and the switch and revocation for the sharing card.
 * Not used in collaborator mode.
 */
export function usePartageWifi(p: {
  compte: Compte | null;
  profil: ProfilOrganisation;
  invitations: Invitation[];
  onRecompter: () => void;
  onComptes: (c: Compte[]) => void;
  onInvitations: (i: Invitation[]) => void;
}): PartageEnCours {
  const [statut, setStatut] = useState<StatutServeurWifi>(statutWifiParDefaut);
  const [preparation, setPreparation] = useState<number | null>(null);
  // The controller outlives renders; it reads the latest values through this ref.
  const dernier = useRef(p);
  dernier.current = p;
  const partage = useMemo(
    () =>
      new PartageWifi({
        profil: () => dernier.current.profil,
        invitations: () => dernier.current.invitations,
        utilisateur: () => dernier.current.compte?.identifiant ?? '',
        onStatut: setStatut,
        onRecompter: () => dernier.current.onRecompter(),
        onComptes: (c) => dernier.current.onComptes(c),
        onInvitations: (i) => dernier.current.onInvitations(i),
        onPreparation: setPreparation,
      }),
    [],
  );
  useEffect(() => () => partage.fermer(), [partage]);

  useEffect(() => {
    if (pontHote()) void partage.lireStatut(etatServeurWifi);
  }, [partage]);

  useEffect(() => {
    partage.sourcesChangees();
  }, [partage, p.profil, p.invitations]);

  const enService = statut.actif && pontHote() !== null;
  useEffect(() => {
    if (!enService) return;
    void partage.suivreLesMutations();
    // The tick is the floor, and starts the wait again if a failed pull ended it.
    const minuterie = window.setInterval(() => {
      void partage.tirerChangements();
      void partage.suivreLesMutations();
    }, PERIODE_TIRAGE_MS);
    return () => window.clearInterval(minuterie);
  }, [partage, enService, p.profil, p.invitations]);

  const basculer = useCallback(() => partage.basculerPartage(), [partage]);
  const revoquer = useCallback((token: string, libelle: string) => partage.revoquerAppareil(token, libelle), [partage]);
  return { statut, preparation, basculer, revoquer };
}
