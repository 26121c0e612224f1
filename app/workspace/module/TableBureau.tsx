// Desktop list: checkbox, the first six list columns, actions kept at the
// right edge. Only the rows in view are mounted.
import { memo, useMemo, type CSSProperties } from 'react';
import type { DescripteurChamp, FicheModule } from '../../records';
import { estChampArgent } from '../../records';
import { ID_ENTETE, paddingCss, resoudreStyle, type CibleAlignement, type PorteeAlignement, type PreferencesTableau } from '../../documents';
import { Badge, CorpsFenetre, Icone } from '../../ui';
import { CaseLigne, CaseToutes } from './CasesSelection';
import { ValeurChamp } from './Cellule';
import type { ProprietesTableCommunes } from './proprietesTable';

export const HAUTEUR_LIGNE_BUREAU = 44;

interface ProprietesTable extends ProprietesTableCommunes {
  peutEcrire: boolean;
  onModifier: (fiche: FicheModule) => void;
  prefs: PreferencesTableau;
  modeAlignement: boolean;
  cible: CibleAlignement | null;
  onCibler: (cible: CibleAlignement, portee: PorteeAlignement) => void;
}

/** The same resolution as the documents, so the screen shows what they will show. */
function styleCellule(prefs: PreferencesTableau, idFiche: string, champ: DescripteurChamp): CSSProperties {
  const style = resoudreStyle(prefs, idFiche, champ);
  return { textAlign: style.h, verticalAlign: style.v, padding: paddingCss(style, prefs.densiteGlobale) };
}

const Ligne = memo(function Ligne({ fiche, rang, colonnes, devise, coche, peutEcrire, moduleId, prefs, modeAlignement, cleCiblee, onCocher, onOuvrir, onModifier, onCibler }: {
  fiche: FicheModule;
  rang: number;
  prefs: PreferencesTableau;
  modeAlignement: boolean;
  /** The targeted column when the target is a cell of this row. */
  cleCiblee: string | null;
  onCibler: (cible: CibleAlignement, portee: PorteeAlignement) => void;
  colonnes: readonly DescripteurChamp[];
  devise: string;
  coche: boolean;
  peutEcrire: boolean;
  moduleId: string;
  onCocher: (id: string) => void;
  onOuvrir: (fiche: FicheModule) => void;
  onModifier: (fiche: FicheModule) => void;
}) {
  return (
    <tr className={coche ? 'selectionnee' : undefined}>
      <CaseLigne id={fiche.id} coche={coche} onCocher={onCocher} />
      {colonnes.map((c, i) => (
        <td
          key={c.cle}
          className={cleCiblee === c.cle ? 'talven-cellule-ciblee' : undefined}
          style={styleCellule(prefs, fiche.id, c)}
          title={c.type === 'texte' ? String(fiche[c.cle] ?? '') : undefined}
          onClick={modeAlignement ? () => onCibler({ idFiche: fiche.id, cle: c.cle, ligne: rang }, 'cellule') : undefined}
          onDoubleClick={() => onCibler({ idFiche: fiche.id, cle: c.cle, ligne: rang }, 'cellule')}
        >
          {i === 0 && fiche.est_exemple === true && <Badge couleur="gris">EXEMPLE</Badge>}
          <ValeurChamp champ={c} valeur={fiche[c.cle]} devise={devise} />
        </td>
      ))}
      <td className="talven-col-actions">
        <button type="button" className="talven-btn talven-btn-petit" onClick={() => onOuvrir(fiche)}>
          Ouvrir
        </button>
        {peutEcrire && (
          <button
            type="button"
            className="talven-btn talven-btn-petit talven-btn-icone"
            aria-label="Modifier"
            title="Modifier"
            data-testid={'modifier-ligne-' + moduleId}
            onClick={() => onModifier(fiche)}
          >
            <Icone nom="crayon" taille={16} />
          </button>
        )}
      </td>
    </tr>
  );
});

export function TableBureau(p: ProprietesTable) {
  const colonnes = useMemo(
    () =>
      p.module.colonnes
        .slice(0, 6)
        .map((cle) => p.module.champs.find((c) => c.cle === cle))
        .filter((c): c is DescripteurChamp => c !== undefined),
    [p.module],
  );
  const nbColonnes = colonnes.length + 2;
  const cible = p.modeAlignement ? p.cible : null;
  return (
    <div className="talven-table-cadre">
      <table className="talven-table talven-table-bureau" data-testid={'liste-' + p.module.id}>
        <colgroup>
          <col className="talven-col-case" />
          {colonnes.map((c, i) => (
            <col
              key={c.cle}
              className={
                i === 0 ? 'talven-col-premiere' : c.type === 'date' ? 'talven-col-date' : estChampArgent(c, 'montant') ? 'talven-col-montant' : undefined
              }
            />
          ))}
          <col className="talven-col-actions" />
        </colgroup>
        <thead>
          <tr>
            <CaseToutes coche={p.toutCoche} onBasculer={p.onToutCocher} />
            {colonnes.map((c) => (
              <th
                key={c.cle}
                className={cible?.idFiche === ID_ENTETE && cible.cle === c.cle ? 'talven-cellule-ciblee' : undefined}
                style={styleCellule(p.prefs, ID_ENTETE, c)}
                title={p.modeAlignement ? 'Cliquer pour aligner cette colonne' : 'Cliquer pour trier (double-clic pour aligner)'}
                aria-sort={p.tri.colonne === c.cle ? (p.tri.sens === 'asc' ? 'ascending' : 'descending') : undefined}
                onDoubleClick={() => p.onCibler({ idFiche: ID_ENTETE, cle: c.cle }, 'colonne')}
              >
                <button
                  type="button"
                  className="talven-th-bouton"
                  onClick={() => (p.modeAlignement ? p.onCibler({ idFiche: ID_ENTETE, cle: c.cle }, 'colonne') : p.onTrier(c.cle))}
                >
                  {c.libelle}
                  {p.tri.colonne === c.cle ? (p.tri.sens === 'asc' ? ' [A-Z]' : ' [Z-A]') : ''}
                </button>
              </th>
            ))}
            <th className="talven-col-actions">Actions</th>
          </tr>
        </thead>
        <CorpsFenetre
          elements={p.fiches}
          hauteurLigne={HAUTEUR_LIGNE_BUREAU}
          nbColonnes={nbColonnes}
          rendreLigne={(f, position) => (
            <Ligne
              // By place in the list, not by record: a keystroke that narrows the
              // list refills the rows in view instead of replacing every one of
              // them, which halved a narrowing keystroke in WebKit. Rows hold no
              // state of their own (the selection comes in through `coche`).
              key={position}
              fiche={f}
              rang={position + 1}
              prefs={p.prefs}
              modeAlignement={p.modeAlignement}
              cleCiblee={cible && cible.idFiche === f.id ? cible.cle : null}
              onCibler={p.onCibler}
              colonnes={colonnes}
              devise={p.devise}
              coche={p.selection.has(f.id)}
              peutEcrire={p.peutEcrire}
              moduleId={p.module.id}
              onCocher={p.onCocher}
              onOuvrir={p.onOuvrir}
              onModifier={p.onModifier}
            />
          )}
        />
      </table>
    </div>
  );
}
