// Loading a module's records: the local store, or the collaborator's
// snapshot outside training mode. Local records follow the store's change
// events; snapshot tables change by prop.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useChangements } from '../../ui';
import type { DescripteurModule, FicheModule } from '../../records';
import { listerFiches, texteRechercheFiche } from '../../records';

export type TablesExternes = Record<string, readonly FicheModule[] | undefined>;

function parModificationDecroissante(a: FicheModule, b: FicheModule): number {
  const x = String(a.modifie_le ?? '');
  const y = String(b.modifie_le ?? '');
  return x < y ? 1 : x > y ? -1 : 0;
}

export function fichesDuMode(fiches: readonly FicheModule[], modeFormation: boolean): FicheModule[] {
  return fiches.filter((f) => (f.est_formation === true) === modeFormation).sort(parModificationDecroissante);
}

export function fichesExternes(tables: TablesExternes | undefined, table: string): FicheModule[] {
  return (tables?.[table] ?? []).filter((f) => f.est_formation !== true).slice().sort(parModificationDecroissante);
}

export async function chargerTable(
  table: string,
  modeFormation: boolean,
  tablesExternes: TablesExternes | undefined,
  collaborateur: boolean,
): Promise<FicheModule[]> {
  if (collaborateur && !modeFormation) return fichesExternes(tablesExternes, table);
  try {
    return fichesDuMode(await listerFiches(table), modeFormation);
  } catch {
    return [];
  }
}

// Builds the search texts in slices after a load so that the first keystroke
// does not pay for 50 000 records at once.
function prechaufferRecherche(fiches: readonly FicheModule[], annule: () => boolean): void {
  let i = 0;
  const tranche = () => {
    if (annule()) return;
    const fin = Math.min(fiches.length, i + 1000);
    for (; i < fin; i++) texteRechercheFiche(fiches[i]);
    if (i < fiches.length) setTimeout(tranche, 0);
  };
  setTimeout(tranche, 0);
}

export function useFichesModule(
  module: DescripteurModule,
  modeFormation: boolean,
  tablesExternes: TablesExternes | undefined,
  collaborateur: boolean,
) {
  const [fiches, setFiches] = useState<FicheModule[]>([]);
  const [references, setReferences] = useState<Record<string, FicheModule[]>>({});
  const [chargement, setChargement] = useState(true);
  const generation = useRef(0);
  const tablesReference = [...new Set(module.champs.map((c) => c.reference).filter((t): t is string => !!t))];
  const cleReferences = tablesReference.join('|');

  const externe = collaborateur && !modeFormation;

  // A refresh after a change keeps the list on screen while it reads.
  const charger = useCallback(async (silencieux: boolean) => {
    const n = ++generation.current;
    if (!silencieux) setChargement(true);
    const [liste, ...refs] = await Promise.all([
      chargerTable(module.table, modeFormation, tablesExternes, collaborateur),
      ...cleReferences.split('|').filter(Boolean).map((t) => chargerTable(t, modeFormation, tablesExternes, collaborateur)),
    ]);
    if (n !== generation.current) return;
    setFiches(liste);
    const parTable: Record<string, FicheModule[]> = {};
    cleReferences.split('|').filter(Boolean).forEach((t, i) => (parTable[t] = refs[i]));
    setReferences(parTable);
    setChargement(false);
    prechaufferRecherche(liste, () => n !== generation.current);
  }, [module.table, modeFormation, tablesExternes, collaborateur, cleReferences]);

  useEffect(() => {
    void charger(false);
  }, [charger]);

  useChangements(externe ? [] : [module.table, ...tablesReference], () => void charger(true));

  /** After the screen's own write: a local write has already been signalled and reloaded. */
  const apresEcriture = useCallback(async () => {
    if (externe) await charger(false);
  }, [externe, charger]);

  return { fiches, references, chargement, apresEcriture };
}
