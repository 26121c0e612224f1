import { useEffect, useRef } from 'react';

import { arrierePlanExpire, FENETRE_INACTIVITE_PROPRIETAIRE_MS } from '../hachage';
import { INTERVALLE_VERIFICATION_MS, RAISON_ARRIERE_PLAN, RAISON_INACTIVITE, inactiviteExpiree } from '../verrou';

/**
 * Locks the owner's open session after 15 minutes without a pointer or key
 * press, or on return from 15 minutes in the background. Runs only while
 * `actif`; the collaborator's 5-minute variant plugs in with its own window.
 */
export function useSurveillanceInactivite(actif: boolean, cleSession: string, verrouiller: (raison: string) => void): void {
  const derniere = useRef(Date.now());
  const masqueDepuis = useRef<number | undefined>(undefined);
  const rappel = useRef(verrouiller);
  rappel.current = verrouiller;

  useEffect(() => {
    if (!actif) return;
    // A session that just opened (set-up, unlock) starts a fresh count.
    derniere.current = Date.now();
    masqueDepuis.current = undefined;
    const activite = () => {
      derniere.current = Date.now();
    };
    const minuterie = setInterval(() => {
      if (inactiviteExpiree(derniere.current, Date.now(), FENETRE_INACTIVITE_PROPRIETAIRE_MS)) rappel.current(RAISON_INACTIVITE);
    }, INTERVALLE_VERIFICATION_MS);
    const visibilite = () => {
      if (document.visibilityState === 'hidden') {
        masqueDepuis.current = Date.now();
        return;
      }
      if (arrierePlanExpire(masqueDepuis.current ?? 0, Date.now())) rappel.current(RAISON_ARRIERE_PLAN);
      else masqueDepuis.current = undefined;
    };
    window.addEventListener('pointerdown', activite, true);
    window.addEventListener('keydown', activite, true);
    document.addEventListener('visibilitychange', visibilite);
    return () => {
      clearInterval(minuterie);
      window.removeEventListener('pointerdown', activite, true);
      window.removeEventListener('keydown', activite, true);
      document.removeEventListener('visibilitychange', visibilite);
    };
  }, [actif, cleSession]);
}
