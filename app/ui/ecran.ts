import { useEffect, useState } from 'react';

export interface MesuresEcran {
  largeur?: number;
  hauteur?: number;
  pointeurGrossier: boolean;
}

/** Phone layout: narrow window, or a touch screen held sideways. */
export function estTelephone(m: MesuresEcran): boolean {
  const largeur = m.largeur || 1024;
  const hauteur = m.hauteur || 800;
  if (largeur <= 639) return true;
  return m.pointeurGrossier && hauteur <= 500 && largeur <= 920;
}

export function mesurerEcran(): MesuresEcran {
  if (typeof window === 'undefined') return { pointeurGrossier: false };
  let pointeurGrossier = false;
  try {
    pointeurGrossier = window.matchMedia?.('(pointer: coarse)').matches ?? false;
  } catch {
    pointeurGrossier = false;
  }
  return {
    largeur: window.innerWidth || document.documentElement?.clientWidth,
    hauteur: window.innerHeight || undefined,
    pointeurGrossier,
  };
}

export function estDispositionTelephone(): boolean {
  return estTelephone(mesurerEcran());
}

/** A value read from the window, re-read on every resize and orientation change. */
function useMesure<T>(lire: () => T): T {
  const [valeur, setValeur] = useState(lire);
  useEffect(() => {
    const maj = () => setValeur(lire());
    window.addEventListener('resize', maj);
    window.addEventListener('orientationchange', maj);
    return () => {
      window.removeEventListener('resize', maj);
      window.removeEventListener('orientationchange', maj);
    };
  }, [lire]);
  return valeur;
}

export function useDispositionTelephone(): boolean {
  return useMesure(estDispositionTelephone);
}

/** Window width class used by the navigation surfaces. */
export type Largeur = 'telephone' | 'tablette' | 'bureau';

export function largeurCourante(): Largeur {
  const l = typeof window === 'undefined' ? 1024 : window.innerWidth || 1024;
  if (l < 640) return 'telephone';
  return l < 1024 ? 'tablette' : 'bureau';
}

export function useLargeur(): Largeur {
  return useMesure(largeurCourante);
}
