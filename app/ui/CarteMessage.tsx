import type { ReactNode } from 'react';

/** A screen's single message line: stays until closed or replaced. */
export function CarteMessage({
  message,
  onFermer,
  testId,
  variante = 'info',
}: {
  message: ReactNode;
  onFermer?: () => void;
  testId?: string;
  variante?: 'info' | 'erreur' | 'succes';
}) {
  if (message === null || message === undefined || message === '') return null;
  return (
    <div className={'talven-alert-info talven-alert-' + variante} role="status" data-testid={testId}>
      <span className="talven-alert-texte">{message}</span>
      {onFermer && (
        <button type="button" className="talven-btn talven-btn-discret" onClick={onFermer}>
          Fermer
        </button>
      )}
    </div>
  );
}
