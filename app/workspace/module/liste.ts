// Screen-only list rules: the sort toggle of a header click, the count line
// and "select all". The list queries themselves live in the record engine.
import type { SensTri, ValeursFiche } from '../../records';

export function basculerTri(
  courant: { colonne: string | null; sens: SensTri },
  clique: string,
): { colonne: string; sens: SensTri } {
  if (courant.colonne === clique) return { colonne: clique, sens: courant.sens === 'asc' ? 'desc' : 'asc' };
  return { colonne: clique, sens: 'asc' };
}

export function ligneCompte(fiches: readonly ValeursFiche[], peutEcrire: boolean): string {
  const n = fiches.length;
  let texte = `${n} ${n > 1 ? 'éléments' : 'élément'}`;
  if (n > 0 && fiches.every((f) => f.est_exemple === true)) texte += ' (exemples)';
  if (!peutEcrire) texte += ' · Lecture seule';
  return texte;
}

/** Selection after "select all": emptied when everything listed is already selected. */
export function basculerToutSelectionner(selection: readonly string[], filtrees: readonly ValeursFiche[]): string[] {
  if (selection.length === filtrees.length) return [];
  return filtrees.map((f) => String(f.id));
}
