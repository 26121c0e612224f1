// Windowed rendering of long lists: only the rows inside the viewport (plus
// a margin) are mounted. Works whatever scrolls the page (the window or an
// ancestor), since it measures the list against the viewport.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';

export interface Plage {
  debut: number;
  fin: number;
}

const MARGE = 12;
const PAS = 8;

/** Rows [debut, fin) to mount for a list whose top edge sits at `haut` (viewport px). */
export function plageVisible(haut: number, hauteurVue: number, hauteurLigne: number, total: number): Plage {
  if (total <= 0) return { debut: 0, fin: 0 };
  const premier = Math.floor(Math.max(0, -haut) / hauteurLigne);
  const dernier = Math.ceil(Math.max(0, hauteurVue - haut) / hauteurLigne);
  // Snapping to steps keeps most scroll events from changing the plage at all.
  const debut = Math.max(0, Math.floor((premier - MARGE) / PAS) * PAS);
  const fin = Math.min(total, Math.ceil((dernier + MARGE) / PAS) * PAS);
  return { debut: Math.min(debut, total), fin: Math.max(fin, Math.min(debut, total)) };
}

export function useFenetrage(ref: RefObject<HTMLElement | null>, total: number, hauteurLigne: number): Plage {
  const [plage, setPlage] = useState<Plage>(() => ({ debut: 0, fin: Math.min(total, 40) }));
  const image = useRef(0);
  const mesurer = useCallback(() => {
    image.current = 0;
    const el = ref.current;
    if (!el) return;
    const haut = el.getBoundingClientRect().top;
    const hauteurVue = window.innerHeight || document.documentElement.clientHeight || 800;
    const p = plageVisible(haut, hauteurVue, hauteurLigne, total);
    setPlage((avant) => (avant.debut === p.debut && avant.fin === p.fin ? avant : p));
  }, [ref, total, hauteurLigne]);

  useLayoutEffect(mesurer, [mesurer]);
  useEffect(() => {
    const planifier = () => {
      if (!image.current) image.current = requestAnimationFrame(mesurer);
    };
    // Capture catches the scroll of any ancestor, not only the window.
    document.addEventListener('scroll', planifier, { capture: true, passive: true });
    window.addEventListener('resize', planifier);
    return () => {
      document.removeEventListener('scroll', planifier, { capture: true });
      window.removeEventListener('resize', planifier);
      if (image.current) cancelAnimationFrame(image.current);
      image.current = 0;
    };
  }, [mesurer]);
  return plage;
}
