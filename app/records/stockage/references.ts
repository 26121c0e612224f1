// Finding a record by the reference printed on its ticket or label.
import { MODULES } from '../catalogue';
import type { DescripteurModule, FicheModule } from '../catalogue-types';
import { table } from './base';

export interface FicheTrouvee {
  module: DescripteurModule;
  fiche: FicheModule;
}

/** Each module's reference is its first list column, which the store indexes. */
function estLaReference(module: DescripteurModule, fiche: FicheModule, reference: string, formation: boolean): boolean {
  return (fiche.est_formation === true) === formation && String(fiche[module.colonnes[0]] ?? '').trim() === reference;
}

/** The first record, in catalogue order, whose reference is exactly this text, in the current mode. */
export async function chercherFicheParReference(reference: string, formation: boolean): Promise<FicheTrouvee | null> {
  const texte = reference.trim();
  if (!texte) return null;
  for (const module of MODULES) {
    const cle = module.colonnes[0];
    if (!cle) continue;
    const candidates = await table<FicheModule>(module.table).where(cle).equals(texte).toArray();
    const fiche = candidates.find((f) => estLaReference(module, f, texte, formation));
    if (fiche) return { module, fiche };
  }
  return null;
}

/** The same search over tables already in memory (a collaborator's snapshot). */
export function trouverFicheParReference(
  tables: Readonly<Record<string, readonly FicheModule[] | undefined>>,
  reference: string,
  formation: boolean,
): FicheTrouvee | null {
  const texte = reference.trim();
  if (!texte) return null;
  for (const module of MODULES) {
    const fiche = tables[module.table]?.find((f) => estLaReference(module, f, texte, formation));
    if (fiche) return { module, fiche };
  }
  return null;
}
