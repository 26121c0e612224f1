// Sync conflicts: the list the shell holds, the dialog's rows, and the
// settlement of the first conflict. Nothing is overwritten silently: each
// conflict is put before a person, one at a time.
import {
  moduleParTable,
  nouvelUuid,
  maintenantIso,
  remplacerFicheJournalisee,
  type FicheModule,
} from '../records';

export interface Conflit {
  table: string;
  id: string;
  local: Record<string, unknown>;
  distant: Record<string, unknown>;
  source: 'wifi' | 'paquet' | string;
}

export type ChoixConflit = 'local' | 'distant';

/** Left out of the comparison: envelope members that always differ or say nothing. */
export const CHAMPS_HORS_COMPARAISON: ReadonlySet<string> = new Set([
  'id',
  'op_uuid',
  'cree_le',
  'modifie_le',
  'version_enregistrement',
  'est_exemple',
  'est_formation',
]);

export function titreConflits(restants: number): string {
  return 'Conflit de synchronisation (' + restants + ' restant' + (restants > 1 ? 's' : '') + ')';
}

export function versionDe(fiche: Record<string, unknown>): number {
  const v = Number(fiche.version_enregistrement);
  return Number.isFinite(v) && v > 0 ? v : 1;
}

function texteValeur(v: unknown): string {
  if (v === undefined || v === null) return '—';
  return typeof v === 'object' ? JSON.stringify(v) : String(v);
}

export interface LigneConflit {
  cle: string;
  libelle: string;
  local: string;
  distant: string;
  differe: boolean;
}

/** One row per field: the local record's in their order, then those only in the distant one. */
export function lignesConflit(c: Conflit): LigneConflit[] {
  const champs = moduleParTable(c.table)?.champs ?? [];
  const cles = [...Object.keys(c.local), ...Object.keys(c.distant).filter((k) => !(k in c.local))];
  return cles
    .filter((k) => !CHAMPS_HORS_COMPARAISON.has(k))
    .map((cle) => {
      const local = texteValeur(c.local[cle]);
      const distant = texteValeur(c.distant[cle]);
      return { cle, libelle: champs.find((f) => f.cle === cle)?.libelle ?? cle, local, distant, differe: local !== distant };
    });
}

export function enteteConflit(c: Conflit): { module: string; fiche: string; badge: string } {
  return {
    module: moduleParTable(c.table)?.nom ?? c.table,
    fiche: String(c.id).slice(0, 12),
    badge: c.source === 'wifi' ? 'Conflit Wi-Fi (HTTP 409)' : 'Conflit paquet local (.json)',
  };
}

/** What a collaborator's page offers for a LAN conflict (its LAN client). */
export interface ClientConflitWifi {
  modeCollaborateur: boolean;
  jeton: string | null;
  envoyerMutation(requete: Record<string, unknown>): Promise<unknown>;
  /** Drops the queued upserts of that record, then saves and mirrors the queue. */
  retirerDeLaFile(table: string, id: string): void | Promise<void>;
  rafraichirSnapshot(): Promise<unknown>;
}

export interface ResultatResolution {
  ok: boolean;
  /** For the Équipe screen's message line, after a settlement on the owner's computer. */
  message?: string;
  /** The owner's store was written: the counts must follow. */
  recompter?: boolean;
}

/**
 * Settles one conflict. A LAN conflict in a collaborator's browser goes back
 * to the server (forced for "local"); any other one is written here at the
 * larger version + 1 and journalled.
 */
export async function resoudreConflit(
  c: Conflit,
  choix: ChoixConflit,
  utilisateur: string,
  client?: ClientConflitWifi | null,
): Promise<ResultatResolution> {
  if (c.source === 'wifi' && client?.modeCollaborateur && client.jeton) {
    if (choix === 'local') {
      try {
        await client.envoyerMutation({
          op_uuid: nouvelUuid(),
          type: 'upsert',
          table: c.table,
          record: c.local,
          base_version: versionDe(c.distant),
          cree_le: maintenantIso(),
          force: true,
        });
      } catch {
        // The answer is not examined: the refresh below shows the server's version either way.
      }
    }
    await client.retirerDeLaFile(c.table, c.id);
    await client.rafraichirSnapshot();
    return { ok: true };
  }
  const version = Math.max(versionDe(c.local), versionDe(c.distant)) + 1;
  const choisie = choix === 'local' ? c.local : c.distant;
  const fiche = { ...choisie, id: c.id, version_enregistrement: version, op_uuid: nouvelUuid(), modifie_le: maintenantIso() } as FicheModule;
  await remplacerFicheJournalisee(
    c.table,
    fiche,
    utilisateur || 'proprietaire',
    choix === 'local' ? 'CONFLIT_RESOLU_LOCAL' : 'CONFLIT_RESOLU_DISTANT',
    'version=' + version,
  );
  return {
    ok: true,
    recompter: true,
    message:
      'Conflit résolu sur ' +
      String(c.id).slice(0, 10) +
      ' (' +
      (choix === 'local' ? 'version locale conservée' : 'version distante appliquée') +
      ').',
  };
}

// The waiting conflicts, in arrival order, for this page's life only.
let enAttente: readonly Conflit[] = [];
const abonnes = new Set<(liste: readonly Conflit[]) => void>();

function publier(liste: readonly Conflit[]): void {
  enAttente = liste;
  for (const a of [...abonnes]) a(enAttente);
}

export function conflitsEnAttente(): readonly Conflit[] {
  return enAttente;
}

export function ajouterConflits(liste: readonly Conflit[]): void {
  if (liste.length > 0) publier([...enAttente, ...liste]);
}

/** "Reporter" and the back action: every waiting conflict is dropped. */
export function viderConflits(): void {
  if (enAttente.length > 0) publier([]);
}

/** Removes the conflict just settled (the first one, unless the list changed meanwhile). */
export function retirerConflit(c: Conflit): void {
  const i = enAttente.indexOf(c);
  if (i >= 0) publier([...enAttente.slice(0, i), ...enAttente.slice(i + 1)]);
}

export function surConflits(abonne: (liste: readonly Conflit[]) => void): () => void {
  const a = (l: readonly Conflit[]) => abonne(l);
  abonnes.add(a);
  return () => {
    abonnes.delete(a);
  };
}
