import { useEffect } from 'react';

const TYPES_SANS_CLAVIER = new Set(['checkbox', 'radio', 'range', 'file', 'button', 'submit', 'reset', 'color']);

/** True when focusing this element raises the on-screen keyboard. */
export function ouvreClavier(el: Element | null): boolean {
  if (!el) return false;
  const nom = el.tagName.toLowerCase();
  if (nom === 'textarea' || nom === 'select') return true;
  if (nom !== 'input') return false;
  return !TYPES_SANS_CLAVIER.has(((el as HTMLInputElement).type || 'text').toLowerCase());
}

export function clavierOuvert(largeur: number, hauteurVisible: number, hauteurFenetre: number, focus: Element | null): boolean {
  if (largeur >= 640) return false;
  return hauteurVisible < hauteurFenetre * 0.78 || ouvreClavier(focus);
}

/** Keeps the class `talven-kb-open` on the root while the phone keyboard is up. */
export function useDetectionClavier(): void {
  useEffect(() => {
    const racine = document.documentElement;
    let minuterie: ReturnType<typeof setTimeout> | undefined;
    const evaluer = () => {
      const vue = window.visualViewport;
      const ouvert = clavierOuvert(
        window.innerWidth,
        vue ? vue.height : window.innerHeight,
        window.innerHeight,
        document.activeElement,
      );
      racine.classList.toggle('talven-kb-open', ouvert);
    };
    // The next element's focus arrives just after the blur; waiting avoids a flicker of the bar.
    const surSortie = () => {
      clearTimeout(minuterie);
      minuterie = setTimeout(evaluer, 40);
    };
    evaluer();
    window.addEventListener('resize', evaluer);
    window.visualViewport?.addEventListener('resize', evaluer);
    document.addEventListener('focusin', evaluer);
    document.addEventListener('focusout', surSortie);
    return () => {
      clearTimeout(minuterie);
      window.removeEventListener('resize', evaluer);
      window.visualViewport?.removeEventListener('resize', evaluer);
      document.removeEventListener('focusin', evaluer);
      document.removeEventListener('focusout', surSortie);
      racine.classList.remove('talven-kb-open');
    };
  }, []);
}
