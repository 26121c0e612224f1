// Receipt width and label size, remembered for every account of the computer
// beside the other display preferences.
import { CLE_LOCALE_COMPTOIR } from '../../records';
import { ecrireCle, lireCle, type StockageCle } from '../../ui';

export type LargeurTicket = 80 | 58;
export type FormatEtiquette = '50x30' | '62x29';

export const LARGEURS_TICKET: readonly LargeurTicket[] = [80, 58];
export const FORMATS_ETIQUETTE: readonly FormatEtiquette[] = ['50x30', '62x29'];

export interface PreferencesComptoir {
  largeurTicket: LargeurTicket;
  formatEtiquette: FormatEtiquette;
}

export const LIBELLES_LARGEUR_TICKET: Readonly<Record<LargeurTicket, string>> = {
  80: 'Ticket 80 mm',
  58: 'Ticket 58 mm',
};

export const LIBELLES_FORMAT_ETIQUETTE: Readonly<Record<FormatEtiquette, string>> = {
  '50x30': 'Étiquette 50 × 30 mm',
  '62x29': 'Étiquette 62 × 29 mm',
};

export function preferencesComptoirParDefaut(): PreferencesComptoir {
  return { largeurTicket: 80, formatEtiquette: '50x30' };
}

/** Each value is kept when it is one of the known ones, else its default. */
export function lirePreferencesComptoir(stockage: StockageCle | null): PreferencesComptoir {
  const prefs = preferencesComptoirParDefaut();
  let stocke: unknown = null;
  try {
    stocke = JSON.parse(lireCle(stockage, CLE_LOCALE_COMPTOIR) ?? 'null');
  } catch {
    return prefs;
  }
  if (!stocke || typeof stocke !== 'object' || Array.isArray(stocke)) return prefs;
  const { largeurTicket, formatEtiquette } = stocke as Record<string, unknown>;
  if (LARGEURS_TICKET.includes(largeurTicket as LargeurTicket)) prefs.largeurTicket = largeurTicket as LargeurTicket;
  if (FORMATS_ETIQUETTE.includes(formatEtiquette as FormatEtiquette)) prefs.formatEtiquette = formatEtiquette as FormatEtiquette;
  return prefs;
}

export function enregistrerPreferencesComptoir(
  stockage: StockageCle | null,
  changement: Partial<PreferencesComptoir>,
): PreferencesComptoir {
  const prefs = { ...lirePreferencesComptoir(stockage), ...changement };
  const sures = lirePreferencesComptoirDepuis(prefs);
  ecrireCle(stockage, CLE_LOCALE_COMPTOIR, JSON.stringify(sures));
  return sures;
}

function lirePreferencesComptoirDepuis(p: PreferencesComptoir): PreferencesComptoir {
  const defaut = preferencesComptoirParDefaut();
  return {
    largeurTicket: LARGEURS_TICKET.includes(p.largeurTicket) ? p.largeurTicket : defaut.largeurTicket,
    formatEtiquette: FORMATS_ETIQUETTE.includes(p.formatEtiquette) ? p.formatEtiquette : defaut.formatEtiquette,
  };
}
