// Phone list: short columns, a "⋮" action button per row, the totals row.
import { memo, useMemo } from 'react';
import type { DescripteurModule, FicheModule } from '../../records';
import { formaterMontant, libelleFiche } from '../../records';
import { Badge, CorpsFenetre } from '../../ui';
import { CaseLigne, CaseToutes } from './CasesSelection';
import { ValeurChamp } from './Cellule';
import { colonnesTelephone, totauxTelephone, type ColonneTelephone } from './colonnesTelephone';
import type { ProprietesTableCommunes } from './proprietesTable';

export const HAUTEUR_LIGNE_TELEPHONE = 48;

interface ProprietesTable extends ProprietesTableCommunes {
  onActions: (fiche: FicheModule) => void;
}

const Ligne = memo(function Ligne({ fiche, module, colonnes, devise, coche, onCocher, onOuvrir, onActions }: {
  fiche: FicheModule;
  module: DescripteurModule;
  colonnes: readonly ColonneTelephone[];
  devise: string;
  coche: boolean;
  onCocher: (id: string) => void;
  onOuvrir: (fiche: FicheModule) => void;
  onActions: (fiche: FicheModule) => void;
}) {
  return (
    <tr className={coche ? 'selectionnee' : undefined}>
      <CaseLigne id={fiche.id} coche={coche} onCocher={onCocher} />
      {colonnes.map((c, i) => (
        <td
          key={c.cle}
          className={'aligne-' + c.alignement + (i === 0 ? ' talven-col-reference' : '')}
          onClick={() => onOuvrir(fiche)}
        >
          {i === 0 ? (
            // The reference is what a user scans for: it may take two lines rather than be cut.
            <span className="talven-reference-telephone">
              {fiche.est_exemple === true && <Badge couleur="gris">EX</Badge>}
              <ValeurChamp champ={c.champ} valeur={fiche[c.cle]} devise={devise} />
            </span>
          ) : c.monetaire ? (
            formaterMontant(fiche[c.cle], devise)
          ) : (
            <ValeurChamp champ={c.champ} valeur={fiche[c.cle]} devise={devise} />
          )}
        </td>
      ))}
      <td className="talven-col-menu">
        <button
          type="button"
          className="talven-btn talven-btn-menu"
          aria-label={'Actions pour ' + libelleFiche(module, fiche)}
          data-testid={'btn-actions-ligne-' + module.id}
          onClick={() => onActions(fiche)}
        >
          ⋮
        </button>
      </td>
    </tr>
  );
});

export function TableTelephone(p: ProprietesTable) {
  const colonnes = useMemo(() => colonnesTelephone(p.module), [p.module]);
  const totaux = useMemo(() => totauxTelephone(colonnes, p.fiches), [colonnes, p.fiches]);
  const nb = colonnes.length + 2;
  // Amounts with their currency are the widest cells: they get a larger share.
  const poidsTotal = colonnes.reduce((s, c) => s + (c.monetaire ? 1.3 : 1), 0);
  return (
    <div className="talven-table-cadre">
      <table className="talven-table talven-table-telephone" data-testid={'liste-' + p.module.id}>
        <colgroup>
          <col className="talven-col-case" />
          {colonnes.map((c) => (
            <col key={c.cle} style={{ width: `${(100 * (c.monetaire ? 1.3 : 1)) / poidsTotal}%` }} />
          ))}
          <col className="talven-col-menu" />
        </colgroup>
        <thead>
          <tr>
            <CaseToutes coche={p.toutCoche} onBasculer={p.onToutCocher} />
            {colonnes.map((c) => (
              <th key={c.cle} className={'aligne-' + c.alignement}>
                <button type="button" className="talven-th-bouton" onClick={() => p.onTrier(c.cle)}>
                  {c.entete}
                  {p.tri.colonne === c.cle ? (p.tri.sens === 'asc' ? ' ▲' : ' ▼') : ''}
                </button>
              </th>
            ))}
            <th className="talven-col-menu">⋮</th>
          </tr>
        </thead>
        <CorpsFenetre
          elements={p.fiches}
          hauteurLigne={HAUTEUR_LIGNE_TELEPHONE}
          nbColonnes={nb}
          rendreLigne={(f, position) => (
            <Ligne
              // By place, as on the desktop list: a narrowed list refills the rows shown.
              key={position}
              fiche={f}
              module={p.module}
              colonnes={colonnes}
              devise={p.devise}
              coche={p.selection.has(f.id)}
              onCocher={p.onCocher}
              onOuvrir={p.onOuvrir}
              onActions={p.onActions}
            />
          )}
        />
        {totaux && (
          <tfoot>
            <tr className="talven-ligne-totaux" data-testid={'ligne-totaux-' + p.module.id}>
              <td />
              {colonnes.map((c, i) => (
                <td key={c.cle} className={'aligne-' + c.alignement}>
                  {i === 0 ? totaux.libelle : c.monetaire ? formaterMontant(totaux.sommes[c.cle], p.devise) : ''}
                </td>
              ))}
              <td />
            </tr>
          </tfoot>
        )}
      </table>
    </div>
  );
}
