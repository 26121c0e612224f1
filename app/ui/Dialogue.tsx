import { useEffect, useRef, type ReactNode } from 'react';

/** Modal dialog over a dimmed page; Escape and the backdrop call onFermer. */
export function Dialogue({
  titre,
  libelle,
  testId,
  classe,
  onFermer,
  children,
  actions,
}: {
  titre: string;
  libelle?: string;
  testId?: string;
  /** Extra class on the box, e.g. for a wider dialog. */
  classe?: string;
  onFermer: () => void;
  children?: ReactNode;
  actions?: ReactNode;
}) {
  const boite = useRef<HTMLDivElement>(null);
  const fermer = useRef(onFermer);
  fermer.current = onFermer;
  useEffect(() => {
    const precedent = document.activeElement as HTMLElement | null;
    // A field that took the focus on mount (autoFocus) keeps it: typing goes there
    // and Enter submits its form. Otherwise the first button.
    if (!boite.current?.contains(document.activeElement)) boite.current?.querySelector<HTMLElement>('button')?.focus();
    const surTouche = (e: KeyboardEvent) => {
      if (e.key === 'Escape') fermer.current();
    };
    window.addEventListener('keydown', surTouche);
    return () => {
      window.removeEventListener('keydown', surTouche);
      precedent?.focus?.();
    };
  }, []);
  return (
    <div className="talven-voile" onClick={onFermer}>
      <div
        ref={boite}
        className={'talven-dialogue' + (classe ? ' ' + classe : '')}
        role="dialog"
        aria-modal="true"
        aria-label={libelle ?? titre}
        data-testid={testId}
        onClick={(e) => e.stopPropagation()}
      >
        <h2 className="talven-dialogue-titre">{titre}</h2>
        <div className="talven-dialogue-corps">{children}</div>
        {actions && <div className="talven-dialogue-actions">{actions}</div>}
      </div>
    </div>
  );
}
