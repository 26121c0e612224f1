/**
 * Progress of a bulk action, as a bar with its count (or its percentage when
 * the total is a size rather than a number of records).
 */
export interface Progression {
  faites: number;
  total: number;
  /** `pourcent` for bytes, where a count would mean nothing to the user. */
  unite?: 'lignes' | 'fiches' | 'pourcent';
}

export function texteProgression({ faites, total, unite = 'lignes' }: Progression): string {
  if (unite === 'pourcent') return `${total > 0 ? Math.floor((faites / total) * 100) : 0} %`;
  return `${faites} / ${total} ${unite === 'fiches' ? 'fiche(s)' : 'ligne(s)'}`;
}

export function BarreProgression({ progression, libelle, testId }: { progression: Progression | null; libelle: string; testId?: string }) {
  if (!progression) return null;
  const texte = texteProgression(progression);
  return (
    <div className="talven-progression" data-testid={testId} role="status">
      <span>{libelle}</span>
      <progress max={Math.max(1, progression.total)} value={Math.min(progression.faites, progression.total)} aria-label={libelle} />
      <span className="talven-progression-texte">{texte}</span>
    </div>
  );
}
