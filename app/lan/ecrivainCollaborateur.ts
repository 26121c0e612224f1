// A collaborator's record writer: completes the envelope itself and sends each
// change to the owner's computer as a mutation. Training never goes through
// the LAN: it writes to this device's own store.
import type { EcrivainFiches, FicheModule, ResultatEcriture, ValeursFiche } from '../records';
import { MESSAGES_ECRITURE, ecrivainLocal, maintenantIso, nouvelUuid } from '../records';

export interface ReponseMutationExterne {
  ok: boolean;
  horsLigne?: boolean;
  conflit?: boolean;
  record?: FicheModule;
  message?: string;
}

export type ChangementExterne =
  | { type: 'upsert'; table: string; record: FicheModule; base_version?: number }
  | { type: 'delete'; table: string; id: string };

export type OnMutationExterne = (changement: ChangementExterne) => Promise<ReponseMutationExterne>;

const texte = (v: unknown): string => (v === undefined || v === null ? '' : String(v));

/** The envelope a collaborator's page puts on a record before sending it. */
export function completerEnveloppe(fiche: ValeursFiche, versionBase: number | undefined): FicheModule {
  const maintenant = maintenantIso();
  return {
    ...fiche,
    id: texte(fiche.id) || nouvelUuid(),
    op_uuid: texte(fiche.op_uuid) || nouvelUuid(),
    version_enregistrement: (versionBase ?? 0) + 1,
    cree_le: texte(fiche.cree_le) || maintenant,
    modifie_le: maintenant,
    est_formation: false,
  };
}

async function envoyer(onMutationExterne: OnMutationExterne, changement: ChangementExterne): Promise<ReponseMutationExterne | null> {
  try {
    return await onMutationExterne(changement);
  } catch {
    return null;
  }
}

function ecrivainLan(onMutationExterne: OnMutationExterne): EcrivainFiches {
  return {
    async ecrire(table, fiche, versionBase): Promise<ResultatEcriture> {
      const record = completerEnveloppe(fiche, versionBase);
      const changement: ChangementExterne =
        versionBase === undefined
          ? { type: 'upsert', table, record }
          : { type: 'upsert', table, record, base_version: versionBase };
      const reponse = await envoyer(onMutationExterne, changement);
      if (reponse === null) return { ok: false, message: MESSAGES_ECRITURE.refus };
      if (reponse.conflit) return { ok: false, conflit: true, message: reponse.message || MESSAGES_ECRITURE.conflit };
      if (reponse.horsLigne) return { ok: true, fiche: record, message: reponse.message || MESSAGES_ECRITURE.horsLigne };
      if (reponse.ok) return { ok: true, fiche: reponse.record ?? record, message: reponse.message };
      return { ok: false, message: reponse.message || MESSAGES_ECRITURE.refus };
    },
    // One mutation per id; the first refusal stops the rest (ids already
    // deleted by the owner stay deleted).
    async supprimer(table, ids) {
      for (const id of ids) {
        const reponse = await envoyer(onMutationExterne, { type: 'delete', table, id });
        if (reponse === null) return { ok: false, message: MESSAGES_ECRITURE.refusSuppression };
        if (!reponse.ok && !reponse.horsLigne) return { ok: false, message: reponse.message || MESSAGES_ECRITURE.refusSuppression };
      }
      return { ok: true };
    },
  };
}

export function ecrivainCollaborateur(onMutationExterne: OnMutationExterne, utilisateur: string, modeFormation: boolean): EcrivainFiches {
  return modeFormation ? ecrivainLocal(utilisateur, true) : ecrivainLan(onMutationExterne);
}
