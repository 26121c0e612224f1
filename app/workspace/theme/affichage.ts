import { cleFormAffichage } from '../../records';
import { ecrireCle, lireCle, stockageLocal, type StockageCle } from '../../ui';

export interface ReglagesFormulaire {
  hauteurChampPx: number;
  espacementLibellePx: number;
}

interface ReglagesStockes extends ReglagesFormulaire {
  personnaliseParUtilisateur: boolean;
  versionSchema: 2;
}

export const HAUTEUR_MIN = 40;
export const HAUTEUR_MAX = 56;
export const ECART_MIN = 2;
export const ECART_MAX = 16;


export function reglagesParDefaut(telephone: boolean): ReglagesFormulaire {
  return telephone ? { hauteurChampPx: 40, espacementLibellePx: 2 } : { hauteurChampPx: 44, espacementLibellePx: 8 };
}

export function clesReglages(telephone: boolean, compteId?: string | null): { ordinateur: string; compte?: string } {
  return { ordinateur: cleFormAffichage(telephone), compte: compteId ? cleFormAffichage(telephone, compteId) : undefined };
}

function borner(valeur: unknown, defaut: number, min: number, max: number): number {
  const n = typeof valeur === 'number' ? valeur : Number(valeur);
  if (!Number.isFinite(n) || n === 0) return Math.min(max, Math.max(min, defaut));
  return Math.min(max, Math.max(min, n));
}

function lireEntree(stockage: StockageCle | null, telephone: boolean, compteId?: string | null): string | null {
  const cles = clesReglages(telephone, compteId);
  const propre = cles.compte ? lireCle(stockage, cles.compte) : null;
  return propre ?? lireCle(stockage, cles.ordinateur);
}

function stocker(
  stockage: StockageCle | null,
  telephone: boolean,
  compteId: string | null | undefined,
  valeur: ReglagesStockes,
): void {
  const cles = clesReglages(telephone, compteId);
  const texte = JSON.stringify(valeur);
  ecrireCle(stockage, cles.ordinateur, texte);
  if (cles.compte) ecrireCle(stockage, cles.compte, texte);
}

export function lireReglagesFormulaire(
  telephone: boolean,
  compteId?: string | null,
  stockage: StockageCle | null = stockageLocal(),
): ReglagesFormulaire {
  const defauts = reglagesParDefaut(telephone);
  try {
    const brut = lireEntree(stockage, telephone, compteId);
    if (brut === null) return defauts;
    const entree = JSON.parse(brut) as Partial<ReglagesStockes> | null;
    if (!entree || typeof entree !== 'object') return defauts;
    const hauteur = borner(entree.hauteurChampPx, defauts.hauteurChampPx, HAUTEUR_MIN, HAUTEUR_MAX);
    const ecart = borner(entree.espacementLibellePx, defauts.espacementLibellePx, ECART_MIN, ECART_MAX);
    // Entries written by a desktop-sized window before the phone layout
    // existed carry the desktop defaults; a phone replaces them unless the
    // user chose them on purpose.
    if (telephone && entree.personnaliseParUtilisateur !== true && hauteur === 44 && ecart === 8) {
      stocker(stockage, telephone, compteId, { ...defauts, personnaliseParUtilisateur: false, versionSchema: 2 });
      return defauts;
    }
    return { hauteurChampPx: hauteur, espacementLibellePx: ecart };
  } catch {
    return defauts;
  }
}

/**
 * `choixUtilisateur`: the values come from the settings screen's sliders. They
 * are marked as chosen so that a phone never "migrates" a deliberate 44/8 back
 * to 40/2; every other write keeps the stored mark.
 */
export function enregistrerReglagesFormulaire(
  reglages: ReglagesFormulaire,
  telephone: boolean,
  compteId?: string | null,
  stockage: StockageCle | null = stockageLocal(),
  choixUtilisateur = false,
): ReglagesFormulaire {
  const bornes = {
    hauteurChampPx: Math.min(HAUTEUR_MAX, Math.max(HAUTEUR_MIN, Math.round(reglages.hauteurChampPx) || HAUTEUR_MIN)),
    espacementLibellePx: Math.min(ECART_MAX, Math.max(ECART_MIN, Math.round(reglages.espacementLibellePx) || ECART_MIN)),
  };
  let personnalise = choixUtilisateur;
  if (!choixUtilisateur) try {
    const brut = lireEntree(stockage, telephone, compteId);
    if (brut) personnalise = (JSON.parse(brut) as Partial<ReglagesStockes>)?.personnaliseParUtilisateur === true;
  } catch {
    personnalise = false;
  }
  stocker(stockage, telephone, compteId, { ...bornes, personnaliseParUtilisateur: personnalise, versionSchema: 2 });
  return bornes;
}

/** Sets the two root variables; inline values beat the style sheet's defaults. */
export function appliquerReglagesFormulaire(
  reglages: ReglagesFormulaire,
  telephone: boolean,
  compteId?: string | null,
  choixUtilisateur = false,
): ReglagesFormulaire {
  const bornes = enregistrerReglagesFormulaire(reglages, telephone, compteId, stockageLocal(), choixUtilisateur);
  if (typeof document !== 'undefined') {
    const style = document.documentElement.style;
    style.setProperty('--talven-field-height', bornes.hauteurChampPx + 'px');
    style.setProperty('--talven-label-gap', bornes.espacementLibellePx + 'px');
  }
  return bornes;
}
