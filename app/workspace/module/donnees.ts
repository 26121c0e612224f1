// Loading a module's records: the kept copy of the local table, or the
// collaborator's snapshot outside training mode. Local copies follow the
// store's change events; snapshot tables change by prop.
import { useCallback, useEffect, useMemo, useState } from 'react';
import type { DescripteurModule, EtatCopie, FicheModule } from '../../records';
import { abonnerCopie, lireCopie } from '../../records';

export type TablesExternes = Record<string, readonly FicheModule[] | undefined>;

function parModificationDecroissante(a: FicheModule, b: FicheModule): number {
  const x = String(a.modifie_le ?? '');
  const y = String(b.modifie_le ?? '');
  return x < y ? 1 : x > y ? -1 : 0;
}

export function fichesExternes(tables: TablesExternes | undefined, table: string): FicheModule[] {
  return (tables?.[table] ?? []).filter((f) => f.est_formation !== true).slice().sort(parModificationDecroissante);
}

/** Records of a local table in the screen's mode, from its kept copy. */
function useCopie(table: string | null, modeFormation: boolean): EtatCopie {
  // A copy kept from an earlier visit is on screen from the first render.
  const [etat, setEtat] = useState<EtatCopie>(() => (table === null ? undefined : lireCopie(table, modeFormation)) ?? { fiches: [], complete: false });
  useEffect(() => (table === null ? undefined : abonnerCopie(table, modeFormation, setEtat)), [table, modeFormation]);
  return etat;
}

function useReferencesLocales(tables: readonly string[], modeFormation: boolean, actif: boolean): Record<string, FicheModule[]> {
  const [references, setReferences] = useState<Record<string, FicheModule[]>>({});
  const cle = tables.join('|');
  useEffect(() => {
    if (!actif || cle === '') {
      setReferences({});
      return;
    }
    const arrets = cle.split('|').map((t) =>
      abonnerCopie(t, modeFormation, (etat) => setReferences((r) => ({ ...r, [t]: etat.fiches as FicheModule[] }))),
    );
    return () => arrets.forEach((a) => a());
  }, [cle, modeFormation, actif]);
  return references;
}

export function useFichesModule(
  module: DescripteurModule,
  modeFormation: boolean,
  tablesExternes: TablesExternes | undefined,
  collaborateur: boolean,
) {
  const externe = collaborateur && !modeFormation;
  const tablesReference = [...new Set(module.champs.map((c) => c.reference).filter((t): t is string => !!t))];

  // Local records: the kept copy, which follows the store by itself.
  const copie = useCopie(externe ? null : module.table, modeFormation);
  const referencesLocales = useReferencesLocales(tablesReference, modeFormation, !externe);

  // Snapshot tables: taken from the prop as it comes.
  const fichesSnapshot = useMemo(() => (externe ? fichesExternes(tablesExternes, module.table) : []), [externe, tablesExternes, module.table]);
  const cleReferences = tablesReference.join('|');
  const referencesSnapshot = useMemo(() => {
    const parTable: Record<string, FicheModule[]> = {};
    if (externe) for (const t of cleReferences.split('|').filter(Boolean)) parTable[t] = fichesExternes(tablesExternes, t);
    return parTable;
  }, [externe, tablesExternes, cleReferences]);

  const fiches = (externe ? fichesSnapshot : copie.fiches) as FicheModule[];
  const chargement = !externe && !copie.complete && copie.fiches.length === 0;

  const complete = externe || copie.complete;

  /** After the screen's own write: local writes reach the copy through the change events. */
  const apresEcriture = useCallback(async () => undefined, []);

  return { fiches, references: externe ? referencesSnapshot : referencesLocales, chargement, complete, apresEcriture };
}
