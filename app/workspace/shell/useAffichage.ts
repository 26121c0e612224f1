import { useCallback, useEffect, useState } from 'react';

import {
  appliquerReglagesFormulaire,
  appliquerTheme,
  basculerTheme,
  lireReglagesFormulaire,
  lireTheme,
  type ReglagesFormulaire,
  type Theme,
} from '../theme';

/**
 * Theme and form settings belong to the account whose session is open;
 * without one, the device-wide values apply.
 */
export function useAffichage(idOuvert: string | null, telephone: boolean) {
  const [theme, setTheme] = useState<Theme>(() => lireTheme(null));
  const [reglages, setReglages] = useState<ReglagesFormulaire>(() => lireReglagesFormulaire(telephone, null));

  useEffect(() => {
    const t = lireTheme(idOuvert);
    setTheme(t);
    appliquerTheme(t, idOuvert);
  }, [idOuvert]);

  useEffect(() => {
    const r = lireReglagesFormulaire(telephone, idOuvert);
    setReglages(appliquerReglagesFormulaire(r, telephone, idOuvert));
  }, [idOuvert, telephone]);

  const changerTheme = useCallback(() => {
    const t = basculerTheme(theme);
    setTheme(t);
    appliquerTheme(t, idOuvert);
  }, [theme, idOuvert]);

  const changerReglages = useCallback(
    (r: ReglagesFormulaire) => setReglages(appliquerReglagesFormulaire(r, telephone, idOuvert, true)),
    [telephone, idOuvert],
  );

  return { theme, reglages, changerTheme, changerReglages };
}
