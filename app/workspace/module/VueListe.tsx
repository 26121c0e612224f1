// List sub-view: indicators, search and filter bar, selection bar, then the
// loading text, an empty state or the table.
import type { Droits } from '../../access';
import { Indicateurs } from './Indicateurs';
import { FILTRE_TOUS, champStatut, type DescripteurModule, type FicheModule, type SensTri } from '../../records';
import { TableBureau } from './TableBureau';
import { TableTelephone } from './TableTelephone';
import { BarreAlignement } from './BarreAlignement';
import type { useAlignement } from './useAlignement';

export interface ProprietesVueListe {
  module: DescripteurModule;
  devise: string;
  role: Droits;
  telephone: boolean;
  chargement: boolean;
  total: number;
  filtrees: readonly FicheModule[];
  recherche: string;
  filtreStatut: string;
  tri: { colonne: string | null; sens: SensTri };
  selection: ReadonlySet<string>;
  onRecherche: (texte: string) => void;
  /** Enter in the search field: a reference typed or scanned whole opens its record. */
  onValiderRecherche?: () => void;
  onFiltre: (statut: string) => void;
  onEffacerFiltres: () => void;
  onTrier: (cle: string) => void;
  onCocher: (id: string) => void;
  onToutCocher: () => void;
  onNouveau: () => void;
  onOuvrir: (fiche: FicheModule) => void;
  onModifier: (fiche: FicheModule) => void;
  onActions: (fiche: FicheModule) => void;
  onSupprimerSelection: () => void;
  onExporterSelection: () => void;
  occupe: boolean;
  alignement: ReturnType<typeof useAlignement>;
}

export function VueListe(p: ProprietesVueListe) {
  const { module } = p;
  const statut = champStatut(module);
  const toutCoche = p.filtrees.length > 0 && p.selection.size === p.filtrees.length;
  let contenu;
  if (p.chargement) {
    contenu = <p className="talven-liste-etat">Chargement des données locales...</p>;
  } else if (p.total === 0) {
    contenu = (
      <div className="talven-liste-vide">
        <p>{'Aucun élément enregistré dans ' + module.nom + '.'}</p>
        {p.role.peutEcrire && (
          <button type="button" className="talven-btn talven-btn-primaire" onClick={p.onNouveau}>
            Créer le premier élément
          </button>
        )}
      </div>
    );
  } else if (p.filtrees.length === 0) {
    contenu = (
      <div className="talven-liste-vide">
        <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
        <button type="button" className="talven-btn" onClick={p.onEffacerFiltres}>
          Effacer les filtres
        </button>
      </div>
    );
  } else if (p.telephone && !p.alignement.actif) {
    contenu = (
      <TableTelephone
        module={module}
        fiches={p.filtrees}
        devise={p.devise}
        tri={p.tri}
        selection={p.selection}
        toutCoche={toutCoche}
        onTrier={p.onTrier}
        onCocher={p.onCocher}
        onToutCocher={p.onToutCocher}
        onOuvrir={p.onOuvrir}
        onActions={p.onActions}
      />
    );
  } else {
    contenu = (
      <TableBureau
        module={module}
        fiches={p.filtrees}
        devise={p.devise}
        tri={p.tri}
        selection={p.selection}
        toutCoche={toutCoche}
        peutEcrire={p.role.peutEcrire}
        onTrier={p.onTrier}
        onCocher={p.onCocher}
        onToutCocher={p.onToutCocher}
        onOuvrir={p.onOuvrir}
        onModifier={p.onModifier}
        prefs={p.alignement.prefs}
        modeAlignement={p.alignement.actif}
        cible={p.alignement.cible}
        onCibler={p.alignement.cibler}
      />
    );
  }

  return (
    <>
      <Indicateurs module={module} filtrees={p.filtrees} devise={p.devise} />
      <div className="talven-barre-liste">
        <input
          type="search"
          className="talven-saisie talven-recherche"
          placeholder="Rechercher…"
          aria-label="Rechercher"
          data-testid={'recherche-' + module.id}
          value={p.recherche}
          onChange={(e) => p.onRecherche(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') p.onValiderRecherche?.();
          }}
        />
        {statut?.options && statut.options.length > 0 && (
          <select
            className="talven-saisie talven-filtre"
            aria-label="Filtrer par statut"
            data-testid={'filtre-' + module.id}
            value={p.filtreStatut}
            onChange={(e) => p.onFiltre(e.target.value)}
          >
            <option value={FILTRE_TOUS}>Tous</option>
            {statut.options.map((o) => (
              <option key={o} value={o}>
                {o}
              </option>
            ))}
          </select>
        )}
        {p.role.peutEcrire && (
          <button
            type="button"
            className="talven-btn talven-btn-primaire talven-btn-carre"
            aria-label={'Ajouter ' + module.objetCentral}
            title={'Ajouter ' + module.objetCentral}
            data-testid={'ajouter-' + module.id}
            onClick={p.onNouveau}
          >
            +
          </button>
        )}
      </div>
      {p.selection.size > 0 && (
        <div className="talven-barre-selection">
          {p.role.peutSupprimer && (
            <button type="button" className="talven-btn talven-btn-danger" onClick={p.onSupprimerSelection}>
              {'Supprimer (' + p.selection.size + ')'}
            </button>
          )}
          <button type="button" className="talven-btn" disabled={p.occupe} onClick={p.onExporterSelection}>
            Exporter PDF sélection
          </button>
        </div>
      )}
      {p.alignement.actif && (
        <BarreAlignement
          module={module}
          prefs={p.alignement.prefs}
          cible={p.alignement.cible}
          portee={p.alignement.portee}
          onPortee={p.alignement.setPortee}
          onChoix={p.alignement.choisir}
          onReinitialiser={p.alignement.reinitialiser}
        />
      )}
      {contenu}
    </>
  );
}
