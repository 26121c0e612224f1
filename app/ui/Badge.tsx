import type { ReactNode } from 'react';

export type CouleurBadge = 'bleu' | 'vert' | 'orange' | 'rouge' | 'gris';

/** White text on a status colour; blue by default. */
export function Badge({ couleur = 'bleu', children, testId }: { couleur?: CouleurBadge; children: ReactNode; testId?: string }) {
  return (
    <span className={'talven-badge talven-badge-' + couleur} data-testid={testId}>
      {children}
    </span>
  );
}
