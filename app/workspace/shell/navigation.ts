// Navigation history, permission gate and back resolution, without React.

import type { Droits } from '../../access';
import { REGISTRE_ECRANS, type CleEcran } from './registre';

export interface EntreeHistorique {
  ecran: CleEcran;
  moduleId?: string;
}

export const HISTORIQUE_MAX = 40;

export function memeEntree(a: EntreeHistorique, b: EntreeHistorique): boolean {
  return a.ecran === b.ecran && (a.moduleId ?? '') === (b.moduleId ?? '');
}

export function emplacement(ecran: CleEcran, moduleId: string): EntreeHistorique {
  return ecran === 'module' ? { ecran, moduleId } : { ecran };
}

/** Appends the current location unless it is the destination; keeps the 40 newest. */
export function pousserHistorique(
  historique: readonly EntreeHistorique[],
  courant: EntreeHistorique,
  destination: EntreeHistorique,
): EntreeHistorique[] {
  if (memeEntree(courant, destination)) return historique as EntreeHistorique[];
  const suite = [...historique, courant];
  return suite.length > HISTORIQUE_MAX ? suite.slice(suite.length - HISTORIQUE_MAX) : suite;
}

/** Silent refusal of the screens with a right to those without it, and of the owner's screens to collaborators. */
export function ecranAutorise(ecran: CleEcran, droits: Droits, modeCollaborateur: boolean): boolean {
  const { droit, ouvertAuxCollaborateurs } = REGISTRE_ECRANS[ecran];
  return !droit || ((!modeCollaborateur || ouvertAuxCollaborateurs === true) && droits[droit] === true);
}

export interface EtatRetour {
  calendrierOuvert: boolean;
  gardeOuverte: boolean;
  sauvegardeOuverte: boolean;
  conflitsEnAttente: boolean;
  tiroirOuvert: boolean;
  ecran: CleEcran;
  historique: readonly EntreeHistorique[];
}

export type ActionRetour =
  | { type: 'calendrier' }
  | { type: 'fermer-garde' }
  | { type: 'fermer-sauvegarde' }
  | { type: 'vider-conflits' }
  | { type: 'fermer-tiroirs' }
  | { type: 'module' }
  | { type: 'aller'; destination: EntreeHistorique; historique: EntreeHistorique[] }
  | { type: 'rien' };

/**
 * First matching step wins. `moduleConsomme` dispatches the cancelable
 * module event and says whether the module screen handled the back itself.
 */
export function resoudreRetour(etat: EtatRetour, moduleConsomme: () => boolean): ActionRetour {
  if (etat.calendrierOuvert) return { type: 'calendrier' };
  if (etat.gardeOuverte) return { type: 'fermer-garde' };
  if (etat.sauvegardeOuverte) return { type: 'fermer-sauvegarde' };
  if (etat.conflitsEnAttente) return { type: 'vider-conflits' };
  if (etat.tiroirOuvert) return { type: 'fermer-tiroirs' };
  if (moduleConsomme()) return { type: 'module' };
  if (etat.historique.length > 0) {
    return {
      type: 'aller',
      destination: etat.historique[etat.historique.length - 1],
      historique: etat.historique.slice(0, -1),
    };
  }
  if (etat.ecran !== 'accueil') return { type: 'aller', destination: { ecran: 'accueil' }, historique: [] };
  return { type: 'rien' };
}
