// One form field (other than dates): label with help mark, input by type,
// hint line and save error.
import { useState, type CSSProperties, type ReactNode } from 'react';
import type { DescripteurChamp } from '../../../records';
import { formaterMontant, formaterNombreSaisie, lireNombreSaisie } from '../../../records';
import type { ColonneTelephone, DescriptionLibelle, PlacementChamp } from '../../disposition';

export interface ProprietesChamp {
  champ: DescripteurChamp;
  id: string;
  valeur: unknown;
  description: DescriptionLibelle;
  placement?: PlacementChamp;
  mobCol?: ColonneTelephone;
  erreur?: string;
  devise: string;
  /** Quick-create dialog: no hint line, no help mark, no empty choice. */
  sobre?: boolean;
  suggestions?: readonly string[];
  apresSaisie?: ReactNode;
  onChange: (valeur: unknown) => void;
}

function estTelephone(cle: string): boolean {
  return /telephone|tel|whatsapp/i.test(cle);
}

function SaisieNombre({ champ, id, valeur, placeholder, onChange }: {
  champ: DescripteurChamp;
  id: string;
  valeur: unknown;
  placeholder: string;
  onChange: (v: unknown) => void;
}) {
  // A whole-unit field shows what it stores (raw digits while focused), so
  // "12,5" typed into an amount reads 125, as saved. A decimal field shows the
  // text as typed while focused, so that a comma in progress survives.
  const [focus, setFocus] = useState(false);
  const [brut, setBrut] = useState<string | null>(null);
  const decimal = champ.type === 'decimal';
  return (
    <input
      id={'f-' + id}
      data-testid={'champ-' + id}
      className={'talven-saisie talven-saisie-nombre'}
      type="text"
      inputMode={decimal ? 'decimal' : 'numeric'}
      autoComplete="off"
      placeholder={decimal ? 'Ex. 10,5' : placeholder}
      aria-describedby={'hint-' + id}
      value={(decimal ? brut : null) ?? formaterNombreSaisie(valeur, champ.type, focus)}
      onFocus={() => {
        setFocus(true);
        if (decimal) setBrut(formaterNombreSaisie(valeur, champ.type, true));
      }}
      onBlur={() => {
        setFocus(false);
        setBrut(null);
      }}
      onChange={(e) => {
        if (decimal) setBrut(e.target.value);
        onChange(lireNombreSaisie(e.target.value, decimal));
      }}
    />
  );
}

export function ChampFormulaire(p: ProprietesChamp) {
  const { champ, id, description: d } = p;
  const texte = p.valeur === undefined || p.valeur === null ? '' : String(p.valeur);
  let saisie: ReactNode;
  if (champ.type === 'select' || champ.type === 'statut') {
    saisie = (
      <select
        id={'f-' + id}
        data-testid={'champ-' + id}
        className="talven-saisie"
        value={texte}
        aria-describedby={'hint-' + id}
        onChange={(e) => p.onChange(e.target.value)}
      >
        {!p.sobre && <option value="">Sélectionner...</option>}
        {(champ.options ?? []).map((o) => (
          <option key={o} value={o}>
            {o}
          </option>
        ))}
      </select>
    );
  } else if (champ.type === 'textarea') {
    saisie = (
      <textarea
        id={'f-' + id}
        data-testid={'champ-' + id}
        className="talven-saisie talven-saisie-multi"
        rows={3}
        placeholder={d.placeholder}
        aria-describedby={'hint-' + id}
        value={texte}
        onChange={(e) => p.onChange(e.target.value)}
      />
    );
  } else if (champ.type === 'calcule') {
    const nombre = typeof p.valeur === 'number' && Number.isFinite(p.valeur);
    saisie = (
      <output id={'f-' + id} data-testid={'champ-' + id} className="talven-saisie talven-calcule" aria-describedby={'hint-' + id}>
        {nombre ? formaterMontant(p.valeur, p.devise) : texte}
      </output>
    );
  } else if (champ.type === 'entier' || champ.type === 'montant' || champ.type === 'decimal') {
    saisie = <SaisieNombre champ={champ} id={id} valeur={p.valeur} placeholder={d.placeholder} onChange={p.onChange} />;
  } else {
    const liste = p.suggestions ? 'sugg-' + id : undefined;
    saisie = (
      <>
        <input
          id={'f-' + id}
          data-testid={'champ-' + id}
          className="talven-saisie"
          type={estTelephone(champ.cle) ? 'tel' : 'text'}
          placeholder={d.placeholder}
          aria-describedby={'hint-' + id}
          list={liste}
          value={texte}
          onChange={(e) => p.onChange(e.target.value)}
        />
        {p.suggestions && (
          <datalist id={liste}>
            {p.suggestions.map((s) => (
              <option key={s} value={s} />
            ))}
          </datalist>
        )}
      </>
    );
  }

  const pl = p.placement;
  const style = { '--talven-ratio': pl?.pourcentage ?? 100 } as CSSProperties;
  return (
    <div
      className={'talven-champ' + (champ.court ? ' court' : '') + (pl?.profil === 'compact' ? ' compact' : '')}
      data-ratio-pct={pl?.pourcentage}
      data-profil-largeur={pl?.profil}
      data-ligne-form={pl?.ligneIndex}
      data-mob-col={p.mobCol}
      style={style}
    >
      <label htmlFor={'f-' + id} className="talven-champ-libelle" title={d.tooltip}>
        {d.label}
        {champ.obligatoire ? ' *' : ''}
        {!p.sobre && (
          <span className="talven-aide-ronde" title={d.hint} aria-hidden="true">
            ?
          </span>
        )}
      </label>
      <div className="talven-champ-saisie">
        {saisie}
        {p.apresSaisie}
      </div>
      {!p.sobre && (
        <p id={'hint-' + id} className="talven-champ-hint">
          {d.hint}
        </p>
      )}
      {p.erreur && (
        <p className="talven-champ-erreur" role="alert">
          {p.erreur}
        </p>
      )}
    </div>
  );
}
