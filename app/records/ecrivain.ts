// The record writer a screen is given: the local store here, the LAN write
// path for a collaborator (app/lan). Results are records with French messages.
import type { FicheModule, ValeursFiche } from './catalogue-types';
import { enregistrerFiche, enregistrerFiches, supprimerFiches } from './stockage/fiches';

export interface ResultatEcriture {
  ok: boolean;
  message?: string;
  conflit?: boolean;
  fiche?: FicheModule;
}

export interface ResultatSuppression {
  ok: boolean;
  message?: string;
}

export interface EcrivainFiches {
  /** Saves one record; `versionBase` is the version the editor started from (none for a new record). */
  ecrire(table: string, fiche: ValeursFiche, versionBase?: number): Promise<ResultatEcriture>;
  supprimer(table: string, ids: readonly string[]): Promise<ResultatSuppression>;
  /**
   * New records saved together, all or none (bulk imports). Writers that
   * cannot group writes leave it out and are called record by record.
   */
  ecrireLot?(table: string, fiches: readonly ValeursFiche[]): Promise<boolean>;
}

export const MESSAGES_ECRITURE = {
  conflit: 'Conflit détecté : choisissez la version dans la fenêtre de résolution.',
  horsLigne: 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.',
  refus: "Enregistrement refusé par l'appareil maître.",
  refusSuppression: "Suppression refusée par l'appareil maître.",
  echecLocal: 'Enregistrement non appliqué.',
  echecSuppression: 'Suppression non appliquée.',
} as const;

/** The owner's store, or this device's own store in training mode. */
export function ecrivainLocal(utilisateur: string, modeFormation: boolean): EcrivainFiches {
  return {
    async ecrire(table, fiche) {
      try {
        return { ok: true, fiche: await enregistrerFiche(table, fiche, utilisateur, modeFormation) };
      } catch {
        return { ok: false, message: MESSAGES_ECRITURE.echecLocal };
      }
    },
    async supprimer(table, ids) {
      try {
        await supprimerFiches(table, ids, utilisateur);
        return { ok: true };
      } catch {
        return { ok: false, message: MESSAGES_ECRITURE.echecSuppression };
      }
    },
    async ecrireLot(table, fiches) {
      try {
        await enregistrerFiches(table, fiches, utilisateur, modeFormation);
        return true;
      } catch {
        return false;
      }
    },
  };
}
