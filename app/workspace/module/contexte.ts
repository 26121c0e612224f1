// List context per module, kept in memory for the life of the page so that
// returning to a module finds its search, filter and sort as left.
import type { SensTri } from '../../records';

export interface ContexteListe {
  recherche: string;
  filtreStatut: string;
  triColonne: string | null;
  triSens: SensTri;
  scrollY: number;
}

const contextes = new Map<string, ContexteListe>();

export function lireContexte(moduleId: string): ContexteListe | undefined {
  return contextes.get(moduleId);
}

export function ecrireContexte(moduleId: string, contexte: ContexteListe): void {
  contextes.set(moduleId, { ...contexte });
}
