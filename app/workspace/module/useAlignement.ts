// The module's table alignment preferences and the alignment mode of its list.
import { useCallback, useState } from 'react';
import type { DescripteurModule, FicheModule } from '../../records';
import {
  appliquerChoix,
  cibleInitiale,
  enregistrerPreferencesTableau,
  lirePreferencesTableau,
  nombrePersonnalisations,
  reinitialiserPreferencesTableau,
  type ChoixAlignement,
  type CibleAlignement,
  type PorteeAlignement,
} from '../../documents';
import { stockageLocal } from '../../ui';

export function useAlignement(module: DescripteurModule, fiches: readonly FicheModule[]) {
  // Read once per module entry: the screen is remounted for each module.
  const [prefs, setPrefs] = useState(() => lirePreferencesTableau(stockageLocal(), module));
  const [actif, setActif] = useState(false);
  const [cible, setCible] = useState<CibleAlignement | null>(null);
  const [portee, setPortee] = useState<PorteeAlignement>('cellule');

  const basculer = () => {
    if (!actif && !cible) {
      const depart = cibleInitiale(module, fiches);
      if (depart) {
        setCible(depart.cible);
        setPortee(depart.portee);
      }
    }
    setActif(!actif);
  };

  /** A click in the mode, or a double click anywhere, aims at a cell or a column. */
  const cibler = useCallback((nouvelle: CibleAlignement, nouvellePortee: PorteeAlignement) => {
    setCible(nouvelle);
    setPortee(nouvellePortee);
    setActif(true);
  }, []);

  const choisir = (choix: ChoixAlignement) =>
    setPrefs(enregistrerPreferencesTableau(stockageLocal(), module, appliquerChoix(prefs, cible, portee, choix)));

  const reinitialiser = () => setPrefs(reinitialiserPreferencesTableau(stockageLocal(), module));

  return { prefs, actif, cible, portee, nombre: nombrePersonnalisations(prefs), basculer, cibler, setPortee, choisir, reinitialiser };
}
