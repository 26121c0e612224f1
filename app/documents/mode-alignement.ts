// The alignment mode of the module's list: which cell is targeted and what a choice writes.
import type { DescripteurModule } from '../records';
import { ID_ENTETE, cleCellule, preferencesTableauVides, resoudreStyle } from './alignement';
import type { AlignementH, AlignementV, Densite, PreferencesTableau, StyleCellule, StyleResolu } from './types';

export type PorteeAlignement = 'cellule' | 'colonne';

/** A header cell (`idFiche` = `__header__`) or a body cell with its row number from 1. */
export interface CibleAlignement {
  idFiche: string;
  cle: string;
  ligne?: number;
}

export type ChoixAlignement =
  | { attribut: 'h'; valeur: AlignementH }
  | { attribut: 'v'; valeur: AlignementV }
  | { attribut: 'pad'; valeur: Densite };

/** Turning the mode on aims at the first column of the first listed record, scope "Cellule". */
export function cibleInitiale(
  module: DescripteurModule,
  fiches: readonly { id: string }[],
): { cible: CibleAlignement; portee: PorteeAlignement } | null {
  const cle = module.colonnes[0];
  if (fiches.length === 0 || !cle) return null;
  return { cible: { idFiche: fiches[0].id, cle, ligne: 1 }, portee: 'cellule' };
}

export function libelleCible(module: DescripteurModule, cible: CibleAlignement | null): string {
  if (!cible) return 'Cliquez sur une cellule du tableau';
  const libelle = module.champs.find((c) => c.cle === cible.cle)?.libelle ?? cible.cle;
  if (cible.idFiche === ID_ENTETE) return `En-tête · ${libelle}`;
  return `Ligne ${cible.ligne ?? 1} · ${libelle}`;
}

/** The style the bar highlights: the target's resolved style, else left, middle and the density. */
export function styleAffiche(
  module: DescripteurModule,
  prefs: PreferencesTableau,
  cible: CibleAlignement | null,
): StyleResolu {
  if (!cible) return { h: 'left', v: 'middle', pad: prefs.densiteGlobale };
  const champ = module.champs.find((c) => c.cle === cible.cle) ?? { cle: cible.cle, type: 'texte' };
  return resoudreStyle(prefs, cible.idFiche, champ);
}

/**
 * A choice with a target goes into the column's or the cell's style; a "Marges"
 * choice without a target sets the density; anything else without a target does nothing.
 */
export function appliquerChoix(
  prefs: PreferencesTableau,
  cible: CibleAlignement | null,
  portee: PorteeAlignement,
  choix: ChoixAlignement,
): PreferencesTableau {
  if (!cible) {
    return choix.attribut === 'pad' ? { ...prefs, densiteGlobale: choix.valeur } : prefs;
  }
  const ajouter = (style: StyleCellule | undefined): StyleCellule => ({ ...style, [choix.attribut]: choix.valeur });
  if (portee === 'colonne') {
    return { ...prefs, colonnes: { ...prefs.colonnes, [cible.cle]: ajouter(prefs.colonnes[cible.cle]) } };
  }
  const cle = cleCellule(cible.idFiche, cible.cle);
  return { ...prefs, cellules: { ...prefs.cellules, [cle]: ajouter(prefs.cellules[cle]) } };
}
