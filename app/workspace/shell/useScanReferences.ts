import { useEffect, useRef } from 'react';

import type { TablesSnapshot } from '../../lan';
import { chercherFicheParReference, trouverFicheParReference, type FicheTrouvee } from '../../records';
import { DetecteurScan, cibleSaisie, dialogueOuvert } from '../../ui';

export interface OptionsScan {
  /** False while a form is being filled: a scan must not take its input away. */
  actif: boolean;
  formation: boolean;
  /** A collaborator searches the snapshot it holds; the owner searches the store. */
  tables?: TablesSnapshot;
  onTrouvee: (trouvee: FicheTrouvee) => void;
  onAbsente: (texte: string) => void;
}

/**
 * A ticket or label scanned anywhere on the workspace (not into a field)
 * opens its record. The listener captures keys before the focused button
 * sees them, so a scan's Enter never clicks whatever had the focus.
 */
export function useScanReferences(options: OptionsScan): void {
  const courant = useRef(options);
  courant.current = options;
  useEffect(() => {
    const detecteur = new DetecteurScan();
    const surTouche = (e: KeyboardEvent) => {
      if (!courant.current.actif || dialogueOuvert() || cibleSaisie(e.target)) {
        detecteur.oublier();
        return;
      }
      const texte = detecteur.touche(e);
      if (texte === null) return;
      e.preventDefault();
      e.stopPropagation();
      const { tables, formation } = courant.current;
      void (tables ? Promise.resolve(trouverFicheParReference(tables, texte, formation)) : chercherFicheParReference(texte, formation)).then(
        (trouvee) => (trouvee ? courant.current.onTrouvee(trouvee) : courant.current.onAbsente(texte)),
        () => courant.current.onAbsente(texte),
      );
    };
    window.addEventListener('keydown', surTouche, true);
    return () => window.removeEventListener('keydown', surTouche, true);
  }, []);
}
