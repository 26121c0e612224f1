import { useEffect, useState } from 'react';
import { TABLES_RAPPORT, type TablesRapport } from '../../rapports';
import { abonnerCopie, type FicheModule } from '../../records';

/**
 * The owner's report reads the kept copies of the tables it needs, which
 * follow the store by themselves (the cash book's sums are read from the
 * store apart); a collaborator's comes from its snapshot, cash book included.
 */
export function useTablesRapport(formation: boolean, snapshot: TablesRapport | undefined): { tables: TablesRapport; complet: boolean; externe: boolean } {
  const [local, setLocal] = useState<{ tables: Record<string, readonly FicheModule[]>; completes: Set<string> }>({ tables: {}, completes: new Set() });
  // A collaborator in training mode works on its own device's training records.
  const externe = snapshot !== undefined && !formation;
  useEffect(() => {
    if (externe) return;
    const arrets = TABLES_RAPPORT.map((table) =>
      abonnerCopie(table, formation, (etat) =>
        setLocal((avant) => {
          const completes = new Set(avant.completes);
          if (etat.complete) completes.add(table);
          return { tables: { ...avant.tables, [table]: etat.fiches }, completes };
        }),
      ),
    );
    return () => arrets.forEach((a) => a());
  }, [formation, externe]);
  if (externe) return { tables: snapshot, complet: true, externe };
  return { tables: local.tables, complet: TABLES_RAPPORT.every((t) => local.completes.has(t)), externe };
}
