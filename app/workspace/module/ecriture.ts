// The module screen's write operation: the local write door on the owner's
// computer (and in training), the LAN write path for a collaborator.
import type { FicheModule, ValeursFiche } from '../../records';
import { enregistrerFiche, maintenantIso, nouvelUuid, supprimerFiches } from '../../records';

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

export interface ContexteEcriture {
  utilisateur: string;
  modeFormation: boolean;
  onMutationExterne?: OnMutationExterne;
}

export const MESSAGES_ECRITURE = {
  conflit: 'Conflit détecté : choisissez la version dans la fenêtre de résolution.',
  horsLigne: 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.',
  refus: "Enregistrement refusé par l'appareil maître.",
  refusSuppression: "Suppression refusée par l'appareil maître.",
  echecLocal: 'Enregistrement non appliqué.',
  echecSuppression: 'Suppression non appliquée.',
} as const;

function estCollaborateur(contexte: ContexteEcriture): contexte is ContexteEcriture & { onMutationExterne: OnMutationExterne } {
  return !contexte.modeFormation && typeof contexte.onMutationExterne === 'function';
}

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

export async function ecrireFiche(
  contexte: ContexteEcriture,
  table: string,
  fiche: ValeursFiche,
  versionBase?: number,
): Promise<ResultatEcriture> {
  if (!estCollaborateur(contexte)) {
    try {
      const stockee = await enregistrerFiche(table, fiche, contexte.utilisateur, contexte.modeFormation);
      return { ok: true, fiche: stockee };
    } catch (e) {
      return { ok: false, message: MESSAGES_ECRITURE.echecLocal };
    }
  }
  const record = completerEnveloppe(fiche, versionBase);
  const changement: ChangementExterne =
    versionBase === undefined
      ? { type: 'upsert', table, record }
      : { type: 'upsert', table, record, base_version: versionBase };
  let reponse: ReponseMutationExterne;
  try {
    reponse = await contexte.onMutationExterne(changement);
  } catch {
    return { ok: false, message: MESSAGES_ECRITURE.refus };
  }
  if (reponse.conflit) return { ok: false, conflit: true, message: reponse.message || MESSAGES_ECRITURE.conflit };
  if (reponse.horsLigne) return { ok: true, fiche: record, message: reponse.message || MESSAGES_ECRITURE.horsLigne };
  if (reponse.ok) return { ok: true, fiche: reponse.record ?? record, message: reponse.message };
  return { ok: false, message: reponse.message || MESSAGES_ECRITURE.refus };
}

export async function supprimerIds(
  contexte: ContexteEcriture,
  table: string,
  ids: readonly string[],
): Promise<ResultatSuppression> {
  if (!estCollaborateur(contexte)) {
    try {
      await supprimerFiches(table, ids, contexte.utilisateur);
      return { ok: true };
    } catch {
      return { ok: false, message: MESSAGES_ECRITURE.echecSuppression };
    }
  }
  for (const id of ids) {
    let reponse: ReponseMutationExterne;
    try {
      reponse = await contexte.onMutationExterne({ type: 'delete', table, id });
    } catch {
      return { ok: false, message: MESSAGES_ECRITURE.refusSuppression };
    }
    if (!reponse.ok && !reponse.horsLigne) return { ok: false, message: reponse.message || MESSAGES_ECRITURE.refusSuppression };
  }
  return { ok: true };
}
