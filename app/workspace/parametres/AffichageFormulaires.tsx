import { ECART_MAX, ECART_MIN, HAUTEUR_MAX, HAUTEUR_MIN, reglagesParDefaut, type ReglagesFormulaire } from '../theme';

export function AffichageFormulaires(p: { reglages: ReglagesFormulaire; telephone: boolean; onReglages: (r: ReglagesFormulaire) => void }) {
  const unite = p.telephone ? 'dp' : 'px';
  const { hauteurChampPx, espacementLibellePx } = p.reglages;
  return (
    <div className="talven-affichage">
      <div className="talven-curseurs">
        <label className="talven-curseur">
          <span>{'Hauteur (' + hauteurChampPx + ' ' + unite + ')'}</span>
          <input
            type="range"
            min={HAUTEUR_MIN}
            max={HAUTEUR_MAX}
            value={hauteurChampPx}
            onChange={(e) => p.onReglages({ hauteurChampPx: Number(e.target.value), espacementLibellePx })}
          />
        </label>
        <label className="talven-curseur">
          <span>{'Écart libellé (' + espacementLibellePx + ' ' + unite + ')'}</span>
          <input
            type="range"
            min={ECART_MIN}
            max={ECART_MAX}
            value={espacementLibellePx}
            onChange={(e) => p.onReglages({ hauteurChampPx, espacementLibellePx: Number(e.target.value) })}
          />
        </label>
      </div>
      <div className="talven-champ-bloc talven-champ-exemple">
        <label htmlFor="pa-exemple">Champ d&apos;exemple</label>
        <input id="pa-exemple" placeholder="Aperçu en direct" />
      </div>
      <button type="button" className="talven-btn" onClick={() => p.onReglages(reglagesParDefaut(p.telephone))}>
        {p.telephone ? 'Rétablir par défaut (40 dp / 2 dp)' : 'Rétablir les valeurs par défaut'}
      </button>
    </div>
  );
}
