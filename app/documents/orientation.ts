// Orientation chosen per document kind, remembered for every account of the computer.
import { CLE_LOCALE_DOC_ORIENTATION } from '../records';
import { ecrireCle, lireCle, retirerCle, type StockageCle } from '../ui';
import { orientationRecommandee } from './formats';
import { ORIENTATIONS, TYPES_DOCUMENT, type Orientation, type PreferencesOrientation, type TypeDocument } from './types';

export function estOrientation(valeur: unknown): valeur is Orientation {
  return ORIENTATIONS.includes(valeur as Orientation);
}

export function orientationsParDefaut(): PreferencesOrientation {
  return {
    fiche: orientationRecommandee('fiche'),
    liste: orientationRecommandee('liste'),
    vierge: orientationRecommandee('vierge'),
    contrat: orientationRecommandee('contrat'),
    derniere: 'portrait',
  };
}

function lireJson(texte: string | null): unknown {
  if (texte === null) return null;
  try {
    return JSON.parse(texte);
  } catch {
    return null;
  }
}

/** Each kind keeps its stored word when it is one of the two, else its default. */
export function lireOrientations(stockage: StockageCle | null): PreferencesOrientation {
  const prefs = orientationsParDefaut();
  const stocke = lireJson(lireCle(stockage, CLE_LOCALE_DOC_ORIENTATION));
  if (!stocke || typeof stocke !== 'object' || Array.isArray(stocke)) return prefs;
  const valeurs = stocke as Record<string, unknown>;
  for (const cle of [...TYPES_DOCUMENT, 'derniere'] as const) {
    const v = valeurs[cle];
    if (estOrientation(v)) prefs[cle] = v;
  }
  return prefs;
}

export function lireOrientation(stockage: StockageCle | null, type: TypeDocument): Orientation {
  return lireOrientations(stockage)[type];
}

/** Stores the whole object, with the kind and `derniere` set to the new value. */
export function enregistrerOrientation(
  stockage: StockageCle | null,
  type: TypeDocument,
  orientation: Orientation,
): PreferencesOrientation {
  const prefs = lireOrientations(stockage);
  if (!estOrientation(orientation) || !TYPES_DOCUMENT.includes(type)) return prefs;
  prefs[type] = orientation;
  prefs.derniere = orientation;
  ecrireCle(stockage, CLE_LOCALE_DOC_ORIENTATION, JSON.stringify(prefs));
  return prefs;
}

export function reinitialiserOrientations(stockage: StockageCle | null): PreferencesOrientation {
  retirerCle(stockage, CLE_LOCALE_DOC_ORIENTATION);
  return orientationsParDefaut();
}
