// The alignment bar: what is targeted, the scope, and the style choices.
import type { DescripteurModule } from '../../records';
import {
  ALIGNEMENTS_H,
  ALIGNEMENTS_V,
  DENSITES,
  libelleCible,
  styleAffiche,
  type ChoixAlignement,
  type CibleAlignement,
  type PorteeAlignement,
  type PreferencesTableau,
} from '../../documents';

const MOTS = {
  h: { left: 'Gauche', center: 'Centré', right: 'Droite' },
  v: { top: 'Haut', middle: 'Milieu', bottom: 'Bas' },
  pad: { compact: 'Compact', normal: 'Normal', confort: 'Confort' },
} as const;

function Bouton({ actif, testId, disabled, onClick, children }: {
  actif: boolean;
  testId: string;
  disabled?: boolean;
  onClick: () => void;
  children: string;
}) {
  return (
    <button
      type="button"
      className={'talven-btn talven-btn-petit' + (actif ? ' talven-btn-primaire' : '')}
      aria-pressed={actif}
      data-testid={testId}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

export function BarreAlignement({ module, prefs, cible, portee, onPortee, onChoix, onReinitialiser }: {
  module: DescripteurModule;
  prefs: PreferencesTableau;
  cible: CibleAlignement | null;
  portee: PorteeAlignement;
  onPortee: (p: PorteeAlignement) => void;
  onChoix: (c: ChoixAlignement) => void;
  onReinitialiser: () => void;
}) {
  const style = styleAffiche(module, prefs, cible);
  return (
    <div
      className="talven-barre-alignement"
      role="toolbar"
      aria-label="Alignement et espacement des cellules du tableau"
      data-testid="barre-alignement-cellules"
    >
      <span className="talven-align-cible" data-testid="align-cible-label">
        {libelleCible(module, cible)}
      </span>
      <div className="talven-align-groupe" role="group" aria-label="Portée">
        <span>Portée</span>
        <Bouton actif={portee === 'cellule'} testId="align-portee-cellule" onClick={() => onPortee('cellule')}>
          Cellule
        </Bouton>
        <Bouton actif={portee === 'colonne'} testId="align-portee-colonne" onClick={() => onPortee('colonne')}>
          Colonne
        </Bouton>
      </div>
      <div className="talven-align-groupe" role="group" aria-label="Horizontal">
        <span>Horizontal</span>
        {ALIGNEMENTS_H.map((h) => (
          <Bouton key={h} actif={style.h === h} testId={'align-h-' + h} disabled={!cible} onClick={() => onChoix({ attribut: 'h', valeur: h })}>
            {MOTS.h[h]}
          </Bouton>
        ))}
      </div>
      <div className="talven-align-groupe" role="group" aria-label="Vertical">
        <span>Vertical</span>
        {ALIGNEMENTS_V.map((v) => (
          <Bouton key={v} actif={style.v === v} testId={'align-v-' + v} disabled={!cible} onClick={() => onChoix({ attribut: 'v', valeur: v })}>
            {MOTS.v[v]}
          </Bouton>
        ))}
      </div>
      <div className="talven-align-groupe" role="group" aria-label="Marges">
        <span>Marges</span>
        {DENSITES.map((d) => (
          <Bouton key={d} actif={style.pad === d} testId={'align-pad-' + d} onClick={() => onChoix({ attribut: 'pad', valeur: d })}>
            {MOTS.pad[d]}
          </Bouton>
        ))}
      </div>
      <button type="button" className="talven-btn talven-btn-petit" data-testid="align-reset" onClick={onReinitialiser}>
        Réinitialiser
      </button>
    </div>
  );
}
