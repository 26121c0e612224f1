// Building blocks of the catalogue: computed-field formulas and indicators.
import type { DescripteurIndicateur, FormuleCalcul, ValeursFiche } from './catalogue-types';

/** A missing, empty or non-numeric operand counts as 0. */
export function lireOperande(valeur: unknown): number {
  if (typeof valeur === 'number') return Number.isFinite(valeur) ? valeur : 0;
  if (typeof valeur === 'string') {
    if (valeur.trim() === '') return 0;
    const n = Number(valeur);
    return Number.isFinite(n) ? n : 0;
  }
  return 0;
}

/** max(0, quantite × prix_unitaire), unrounded. */
export const totalLigne: FormuleCalcul = (v) =>
  Math.max(0, lireOperande(v.quantite) * lireOperande(v.prix_unitaire));

/** Balance due, recomputed from the operands rather than read from `montant_total`. */
export const resteAPayer: FormuleCalcul = (v) =>
  Math.max(0, totalLigne(v) - lireOperande(v.montant_verse));

/** Imported records may carry this status; they leave the sums but still count. */
export const STATUT_ANNULEE = 'Annulée';

export function sommeMontant(libelle: string, cle: string): DescripteurIndicateur {
  const part = (f: ValeursFiche) => (String(f.statut ?? '') === STATUT_ANNULEE ? 0 : lireOperande(f[cle]));
  return {
    libelle,
    estMontant: true,
    part,
    formule: (fiches: readonly ValeursFiche[]) => fiches.reduce((total, f) => total + part(f), 0),
  };
}

export function compteStatut(libelle: string, statut: string): DescripteurIndicateur {
  return {
    libelle,
    part: (f) => (f.statut === statut ? 1 : 0),
    formule: (fiches: readonly ValeursFiche[]) => fiches.filter((f) => f.statut === statut).length,
  };
}

export function compteTotal(libelle: string): DescripteurIndicateur {
  return { libelle, part: () => 1, formule: (fiches: readonly ValeursFiche[]) => fiches.length };
}
