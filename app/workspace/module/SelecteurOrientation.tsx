// Portrait or landscape for one document kind; the chosen button is primary.
import { orientationRecommandee, type Orientation, type TypeDocument } from '../../documents';

const MOTS: Readonly<Record<Orientation, string>> = { portrait: 'Portrait', landscape: 'Paysage' };

export function SelecteurOrientation({ valeur, type, onChange, compact = false, prefixe = 'orientation' }: {
  valeur: Orientation;
  type: TypeDocument;
  onChange: (o: Orientation) => void;
  compact?: boolean;
  prefixe?: string;
}) {
  return (
    <div
      role="radiogroup"
      className="talven-selecteur-orientation"
      aria-label="Orientation du document A4 (impression et PDF)"
      data-testid={prefixe + '-selecteur'}
    >
      <span>Orientation :</span>
      {(['portrait', 'landscape'] as const).map((o) => (
        <button
          key={o}
          type="button"
          role="radio"
          aria-checked={valeur === o}
          className={'talven-btn talven-btn-petit' + (valeur === o ? ' talven-btn-primaire' : '')}
          data-testid={prefixe + '-' + o}
          onClick={() => onChange(o)}
        >
          {MOTS[o]}
        </button>
      ))}
      {!compact && <span className="talven-orientation-conseil">{'(Recommandé : ' + MOTS[orientationRecommandee(type)] + ')'}</span>}
    </div>
  );
}
