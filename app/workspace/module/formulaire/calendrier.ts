// Calendar popover arithmetic: bounded years and a Monday-first month grid.
export const ANNEE_MIN = 1920;
export const ANNEE_MAX = 2050;

export const MOIS = [
  'Janvier', 'Février', 'Mars', 'Avril', 'Mai', 'Juin',
  'Juillet', 'Août', 'Septembre', 'Octobre', 'Novembre', 'Décembre',
];
export const JOURS_SEMAINE = ['Lu', 'Ma', 'Me', 'Je', 'Ve', 'Sa', 'Di'];

export function borneAnnee(annee: number): number {
  return Math.min(ANNEE_MAX, Math.max(ANNEE_MIN, annee));
}

/** Blank cells then the days: 0 blanks when the 1st is a Monday. `mois` is 0-based. */
export function grilleMois(annee: number, mois: number): Array<number | null> {
  const premier = new Date(annee, mois, 1).getDay();
  const blancs = (premier + 6) % 7;
  const jours = new Date(annee, mois + 1, 0).getDate();
  return [...Array<null>(blancs).fill(null), ...Array.from({ length: jours }, (_, i) => i + 1)];
}

export function texteDate(jour: number, mois: number, annee: number): string {
  return `${String(jour).padStart(2, '0')}/${String(mois + 1).padStart(2, '0')}/${annee}`;
}
