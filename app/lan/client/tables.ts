// The tables a collaborator sees: the server's snapshot with the offline
// queue laid over it, so that changes still waiting to be sent stay visible.
import { MODULES, estObjet, type FicheModule } from '../../records';
import type { RequeteMutation } from './stockage';

export type TablesSnapshot = Record<string, FicheModule[]>;

/** One list per module of the catalogue (empty when the answer has none), then the queue in order. */
export function superposerFile(tables: Readonly<Record<string, unknown>>, file: readonly RequeteMutation[]): TablesSnapshot {
  const resultat: TablesSnapshot = {};
  for (const m of MODULES) {
    const liste = tables[m.table];
    resultat[m.table] = Array.isArray(liste) ? (liste as FicheModule[]).slice() : [];
  }
  for (const r of file) {
    const liste = resultat[r.table];
    if (!liste) continue;
    if (r.type === 'upsert' && r.record && typeof r.record === 'object') {
      const i = liste.findIndex((f) => f.id === r.record?.id);
      if (i >= 0) liste[i] = r.record;
      else liste.unshift(r.record);
    } else if (r.type === 'delete' && r.id) {
      resultat[r.table] = liste.filter((f) => f.id !== r.id);
    }
  }
  return resultat;
}

/**
 * The server's tables brought forward by a changes answer: its records
 * replace those with the same id or join their table, its removed ids leave.
 * Nothing when the answer is not one this client can apply; the caller then
 * reads the whole snapshot.
 */
export function avancerTables(tables: Readonly<Record<string, unknown>>, reponse: { tables?: unknown; supprimees?: unknown }): Record<string, unknown> | null {
  const { tables: ecrites, supprimees } = reponse;
  if (!estObjet(ecrites) || !estObjet(supprimees)) return null;
  const resultat: Record<string, unknown> = { ...tables };
  for (const nom of new Set([...Object.keys(ecrites), ...Object.keys(supprimees)])) {
    const avant = resultat[nom] ?? [];
    const records = ecrites[nom] ?? [];
    const ids = supprimees[nom] ?? [];
    if (!Array.isArray(avant) || !Array.isArray(records) || !Array.isArray(ids)) return null;
    if (!records.every((r) => estObjet(r) && typeof r.id === 'string') || !ids.every((id) => typeof id === 'string')) return null;
    const parId = new Map<string, unknown>(records.map((r: FicheModule) => [String(r.id), r]));
    const retires = new Set<string>(ids);
    const liste: unknown[] = [];
    for (const f of avant as FicheModule[]) {
      const id = String(f?.id);
      if (retires.has(id)) continue;
      const neuf = parId.get(id);
      liste.push(neuf ?? f);
      parId.delete(id);
    }
    liste.push(...parId.values());
    resultat[nom] = liste;
  }
  return resultat;
}

/** Per module id, the records outside training, as the dashboard counts them. */
export function compterTables(tables: Readonly<TablesSnapshot>): Record<string, number> {
  const comptes: Record<string, number> = {};
  for (const m of MODULES) comptes[m.id] = (tables[m.table] ?? []).filter((f) => f.est_formation !== true).length;
  return comptes;
}
