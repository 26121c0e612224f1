import { useEffect, useSyncExternalStore } from 'react';

import { PERIODE_SYNCHRO_MS, type ClientCollaborateur, type EtatClient } from '../client/client';

/** The client's state, redrawn at each change. */
export function useEtatClient(client: ClientCollaborateur): EtatClient {
  return useSyncExternalStore(client.abonner, client.lireEtat, client.lireEtat);
}

/** Every 4 s while a session is open: the queue when it holds something, else a fresh snapshot. */
export function useSynchronisationPeriodique(client: ClientCollaborateur, actif: boolean): void {
  useEffect(() => {
    if (!actif) return;
    const minuterie = window.setInterval(() => void client.synchroniser(), PERIODE_SYNCHRO_MS);
    return () => window.clearInterval(minuterie);
  }, [client, actif]);
}
