// Table alignment preferences, per module, remembered for every account of the computer.
import { CLE_LOCALE_TABLE_ALIGN, MODULES, type DescripteurModule } from '../records';
import { ecrireCle, lireCle, type StockageCle } from '../ui';
import { preferencesTableauVides } from './alignement';
import {
  ALIGNEMENTS_H,
  ALIGNEMENTS_V,
  DENSITES,
  type AlignementH,
  type AlignementV,
  type Densite,
  type PreferencesTableau,
  type StyleCellule,
} from './types';

export type PreferencesTableaux = Record<string, PreferencesTableau>;

function estObjet(valeur: unknown): valeur is Record<string, unknown> {
  return typeof valeur === 'object' && valeur !== null && !Array.isArray(valeur);
}

/** Keeps the known attribute values; undefined when nothing is left. */
export function nettoyerStyle(valeur: unknown): StyleCellule | undefined {
  if (!estObjet(valeur)) return undefined;
  const style: StyleCellule = {};
  if (ALIGNEMENTS_H.includes(valeur.h as AlignementH)) style.h = valeur.h as AlignementH;
  if (ALIGNEMENTS_V.includes(valeur.v as AlignementV)) style.v = valeur.v as AlignementV;
  if (DENSITES.includes(valeur.pad as Densite)) style.pad = valeur.pad as Densite;
  return Object.keys(style).length > 0 ? style : undefined;
}

/**
 * One module's entry as stored, made safe: an unknown density becomes `normal`,
 * styles keep known values only and must name a field of the module.
 */
export function nettoyerPreferencesTableau(module: DescripteurModule, valeur: unknown): PreferencesTableau {
  const prefs = preferencesTableauVides();
  if (!estObjet(valeur)) return prefs;
  if (DENSITES.includes(valeur.densiteGlobale as Densite)) prefs.densiteGlobale = valeur.densiteGlobale as Densite;
  // Field keys come from the catalogue, so "__proto__" and the like never become members.
  const cles = new Set(module.champs.map((c) => c.cle));
  if (estObjet(valeur.colonnes)) {
    for (const [cle, brut] of Object.entries(valeur.colonnes)) {
      const style = cles.has(cle) ? nettoyerStyle(brut) : undefined;
      if (style) prefs.colonnes[cle] = style;
    }
  }
  if (estObjet(valeur.cellules)) {
    for (const [cle, brut] of Object.entries(valeur.cellules)) {
      const separateur = cle.lastIndexOf('::');
      if (separateur <= 0 || !cles.has(cle.slice(separateur + 2))) continue;
      const style = nettoyerStyle(brut);
      if (style) prefs.cellules[cle] = style;
    }
  }
  return prefs;
}

/** Every known module's entry; entries of modules outside the catalogue are left out. */
export function lirePreferencesTableaux(stockage: StockageCle | null): PreferencesTableaux {
  const tout: PreferencesTableaux = {};
  let stocke: unknown = null;
  try {
    stocke = JSON.parse(lireCle(stockage, CLE_LOCALE_TABLE_ALIGN) ?? 'null');
  } catch {
    return tout;
  }
  if (!estObjet(stocke)) return tout;
  for (const module of MODULES) {
    if (Object.prototype.hasOwnProperty.call(stocke, module.id)) {
      tout[module.id] = nettoyerPreferencesTableau(module, stocke[module.id]);
    }
  }
  return tout;
}

export function lirePreferencesTableau(stockage: StockageCle | null, module: DescripteurModule): PreferencesTableau {
  return lirePreferencesTableaux(stockage)[module.id] ?? preferencesTableauVides();
}

/** Stores the module's whole entry at once, beside the other modules' entries. */
export function enregistrerPreferencesTableau(
  stockage: StockageCle | null,
  module: DescripteurModule,
  prefs: PreferencesTableau,
): PreferencesTableau {
  const propres = nettoyerPreferencesTableau(module, prefs);
  const tout = lirePreferencesTableaux(stockage);
  tout[module.id] = propres;
  ecrireCle(stockage, CLE_LOCALE_TABLE_ALIGN, JSON.stringify(tout));
  return propres;
}

/** "Réinitialiser": empty preferences, density `normal`. */
export function reinitialiserPreferencesTableau(stockage: StockageCle | null, module: DescripteurModule): PreferencesTableau {
  return enregistrerPreferencesTableau(stockage, module, preferencesTableauVides());
}
