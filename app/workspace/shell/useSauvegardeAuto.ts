import { useEffect, useRef } from 'react';

import type { ProfilOrganisation } from '../../records';
import {
  INACTIVITE_SAUVEGARDE_AUTO_MS,
  PERIODE_SAUVEGARDE_AUTO_MS,
  executerSauvegardeAuto,
  lireEtatSauvegarde,
  lireReglageSauvegardeAuto,
  sauvegardeAutoDue,
} from '../../sauvegarde';

const TOUR_MS = 5000;
const SAISIES = ['pointerdown', 'keydown', 'wheel', 'touchstart'] as const;

/** Desktop tests shorten the day and the minute; nothing else can be changed this way. */
function delais(): { periode: number; inactivite: number } {
  const essai = (globalThis as { __TALVEN_SAUVEGARDE_AUTO_ESSAI__?: { periodeMs?: number; inactiviteMs?: number } }).__TALVEN_SAUVEGARDE_AUTO_ESSAI__;
  const court = (v: unknown, defaut: number) => (typeof v === 'number' && v >= 0 && v < defaut ? v : defaut);
  return { periode: court(essai?.periodeMs, PERIODE_SAUVEGARDE_AUTO_MS), inactivite: court(essai?.inactiviteMs, INACTIVITE_SAUVEGARDE_AUTO_MS) };
}

/**
 * Once a day, after the first minute without input, the automatic backup runs
 * in the background (in a worker, the host writing the pieces). Locked or not:
 * the owner away from the keyboard is exactly when it should happen.
 */
export function useSauvegardeAuto(actif: boolean, profil: ProfilOrganisation): void {
  const profilCourant = useRef(profil);
  profilCourant.current = profil;
  useEffect(() => {
    if (!actif) return;
    let derniereSaisie = Date.now();
    let enCours = false;
    const saisie = () => {
      derniereSaisie = Date.now();
    };
    for (const s of SAISIES) window.addEventListener(s, saisie, { passive: true, capture: true });
    const tour = window.setInterval(() => {
      const { periode, inactivite } = delais();
      if (enCours || Date.now() - derniereSaisie < inactivite) return;
      enCours = true;
      void (async () => {
        try {
          const [reglage, etat] = await Promise.all([lireReglageSauvegardeAuto(), lireEtatSauvegarde()]);
          if (sauvegardeAutoDue(reglage, etat, Date.now(), periode)) await executerSauvegardeAuto(profilCourant.current);
        } catch {
          /* recorded by executerSauvegardeAuto when it got that far; the next round tries again */
        } finally {
          enCours = false;
        }
      })();
    }, TOUR_MS);
    return () => {
      window.clearInterval(tour);
      for (const s of SAISIES) window.removeEventListener(s, saisie, { capture: true });
    };
  }, [actif]);
}
