// The tables a collaborator sees: the server's snapshot with the offline
// queue laid over it, so that changes still waiting to be sent stay visible.
import { MODULES, type FicheModule } from '../../records';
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

/** Per module id, the records outside training, as the dashboard counts them. */
export function compterTables(tables: Readonly<TablesSnapshot>): Record<string, number> {
  const comptes: Record<string, number> = {};
  for (const m of MODULES) comptes[m.id] = (tables[m.table] ?? []).filter((f) => f.est_formation !== true).length;
  return comptes;
}
