import { useEffect, useRef } from 'react';

import { arrierePlanExpire, FENETRE_INACTIVITE_PROPRIETAIRE_MS } from '../hachage';
import { INTERVALLE_VERIFICATION_MS, RAISON_ARRIERE_PLAN, RAISON_INACTIVITE, inactiviteExpiree } from '../verrou';

/** How long a session may sit idle, whether a hidden spell was too long, and what to say. */
export interface RegleInactivite {
  fenetreMs: number;
  arrierePlanExpire: (masqueDepuisMs: number | undefined, maintenantMs: number) => boolean;
  raisonInactivite: string;
  raisonArrierePlan: string;
}

export const REGLE_PROPRIETAIRE: RegleInactivite = {
  fenetreMs: FENETRE_INACTIVITE_PROPRIETAIRE_MS,
  arrierePlanExpire: (depuis, maintenant) => arrierePlanExpire(depuis ?? 0, maintenant),
  raisonInactivite: RAISON_INACTIVITE,
  raisonArrierePlan: RAISON_ARRIERE_PLAN,
};

/**
 * Ends the open session after a window without a pointer or key press, or on
 * return from that long in the background: the owner's 15-minute lock by
 * default, a collaborator's 5-minute LAN logout with its own rule. Runs only
 * while `actif`.
 */
export function useSurveillanceInactivite(
  actif: boolean,
  cleSession: string,
  verrouiller: (raison: string) => void,
  regle: RegleInactivite = REGLE_PROPRIETAIRE,
): void {
  const derniere = useRef(Date.now());
  const masqueDepuis = useRef<number | undefined>(undefined);
  const rappel = useRef(verrouiller);
  rappel.current = verrouiller;
  const regleCourante = useRef(regle);
  regleCourante.current = regle;

  useEffect(() => {
    if (!actif) return;
    // A session that just opened (set-up, unlock, LAN login) starts a fresh count.
    derniere.current = Date.now();
    masqueDepuis.current = undefined;
    const activite = () => {
      derniere.current = Date.now();
    };
    const minuterie = setInterval(() => {
      const r = regleCourante.current;
      if (inactiviteExpiree(derniere.current, Date.now(), r.fenetreMs)) rappel.current(r.raisonInactivite);
    }, INTERVALLE_VERIFICATION_MS);
    const visibilite = () => {
      if (document.visibilityState === 'hidden') {
        masqueDepuis.current = Date.now();
        return;
      }
      const r = regleCourante.current;
      if (r.arrierePlanExpire(masqueDepuis.current, Date.now())) rappel.current(r.raisonArrierePlan);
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
