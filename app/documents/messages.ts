// What the module screen says after a document action, with the orientation in words.
import { LIBELLES_ORIENTATION } from './formats';
import type { Orientation } from './types';

export const MESSAGE_IMPRESSION_ENVOYEE = "Aperçu d'impression A4 envoyé vers l'imprimante.";
export const MESSAGE_IMPRESSION_REPLI = "Fenêtre d'impression ouverte.";

/** The outcome of an export, a print or a blank sheet as the action reports it. */
export interface ResultatAction {
  ok: boolean;
  message?: string;
}

type Action = 'export' | 'impression' | 'vierge';

const SANS_MESSAGE: Readonly<Record<Action, (libelle: string) => string>> = {
  export: (l) => `Export PDF terminé (${l}).`,
  impression: (l) => `Impression prête (${l}).`,
  vierge: (l) => `Fiche vierge PDF générée (${l}).`,
};

const ECHEC: Readonly<Record<Action, string>> = {
  export: "Échec de l'export PDF.",
  impression: 'Impression impossible.',
  vierge: 'Échec fiche vierge.',
};

const PREFIXE_ERREUR: Readonly<Record<'export' | 'impression', string>> = {
  export: 'Erreur export PDF : ',
  impression: 'Erreur impression : ',
};

/** The action's own message with the orientation label, else the fixed texts. */
export function messageAction(action: Action, resultat: ResultatAction | null | undefined, orientation: Orientation): string {
  const libelle = LIBELLES_ORIENTATION[orientation];
  if (resultat?.message) return `${resultat.message} (${libelle})`;
  if (resultat?.ok) return SANS_MESSAGE[action](libelle);
  return ECHEC[action];
}

/** An exception thrown while rendering or printing. */
export function messageErreurAction(action: 'export' | 'impression', erreur: unknown): string {
  const texte = erreur instanceof Error ? erreur.message : String(erreur);
  return PREFIXE_ERREUR[action] + texte;
}
