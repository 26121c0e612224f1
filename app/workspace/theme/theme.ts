import { cleTheme } from '../../records';
import { ecrireCle, lireCle, stockageLocal, type StockageCle } from '../../ui';

export type Theme = 'clair' | 'sombre';


/** The account's own choice wins; otherwise the computer's last choice. */
export function lireTheme(compteId?: string | null, stockage: StockageCle | null = stockageLocal()): Theme {
  if (compteId) {
    const propre = lireCle(stockage, cleTheme(compteId));
    if (propre === 'sombre' || propre === 'clair') return propre;
  }
  return lireCle(stockage, cleTheme()) === 'sombre' ? 'sombre' : 'clair';
}

export function enregistrerTheme(
  theme: Theme,
  compteId?: string | null,
  stockage: StockageCle | null = stockageLocal(),
): void {
  ecrireCle(stockage, cleTheme(), theme);
  if (compteId) ecrireCle(stockage, cleTheme(compteId), theme);
}

export function appliquerTheme(theme: Theme, compteId?: string | null): void {
  if (typeof document !== 'undefined') document.documentElement.setAttribute('data-theme', theme);
  enregistrerTheme(theme, compteId);
}

export function basculerTheme(theme: Theme): Theme {
  return theme === 'clair' ? 'sombre' : 'clair';
}
