// Screens under jsdom: a fresh container and React root for each test, unmounted after it.
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach } from 'vitest';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export interface MontageDom {
  conteneur: HTMLDivElement;
  racine: Root;
}

/** `avant` runs before the root is made (store, storage), `apres` after it is gone. */
export function montageParTest(avant?: () => void, apres?: () => void): MontageDom {
  const dom = {} as MontageDom;
  beforeEach(() => {
    avant?.();
    dom.conteneur = document.createElement('div');
    document.body.appendChild(dom.conteneur);
    dom.racine = createRoot(dom.conteneur);
  });
  afterEach(() => {
    act(() => dom.racine.unmount());
    dom.conteneur.remove();
    apres?.();
  });
  return dom;
}
