// A module list drawn once out of sight while the dashboard sits idle. In a
// fresh WebKit process the first real open otherwise pays, before its first
// rows show, for running the screen's code for the first time and for
// resolving its styles and laying out its table (fonts, sizes and selectors
// met for the first time): most of a first paint there. Drawn in a few short
// steps, each in a task of its own, so that a key typed meanwhile waits for
// one step at most; then taken away. It reads nothing (the first screenful is
// the one read ahead for the screen) and writes nothing.
import { useEffect, useState } from 'react';

import type { Droits } from '../../access';
import { lirePreferencesTableau, lireOrientations } from '../../documents';
import { FILTRE_TOUS, PREMIER_LOT, premierLotPreLu, type DescripteurModule, type FicheModule } from '../../records';
import { stockageLocal } from '../../ui';
import { Indicateurs } from './Indicateurs';
import { ligneCompte } from './liste';
import { OutilsListe } from './OutilsListe';
import type { useAlignement } from './useAlignement';
import { VueListe } from './VueListe';

/**
 * What each step adds, a new font size or two at most (each one met for the
 * first time costs WebKit some 10 ms): the title, the count line, the tools,
 * the indicators, the search bar, then the table with more rows each time.
 */
const ETAPES = ['titre', 'compte', 'outils', 'indicateurs', 'barre', 1, 8, PREMIER_LOT] as const;

/** Once a list has been drawn in this page (warmed or opened), there is nothing left to warm. */
let listeDejaDessinee = false;

export function noterListeDessinee(): void {
  listeDejaDessinee = true;
}

const rien = () => undefined;

/**
 * The first step once the dashboard's frame is painted (a frame later: what
 * waits for that paint runs first), each next one in a task of its own: keys
 * and clicks that came meanwhile are handled first.
 */
function plusTard(premiere: boolean, f: () => void): () => void {
  const images = typeof requestAnimationFrame === 'function';
  const surImage = (g: () => void) => (images ? requestAnimationFrame(g) : window.setTimeout(g, 0));
  let image = 0;
  let minuterie: ReturnType<typeof setTimeout> | undefined;
  if (premiere) image = surImage(() => (image = surImage(() => (minuterie = setTimeout(f, 0)))));
  else minuterie = setTimeout(f, 0);
  return () => {
    if (images) cancelAnimationFrame(image);
    else clearTimeout(image);
    clearTimeout(minuterie);
  };
}

function alignementFixe(module: DescripteurModule): ReturnType<typeof useAlignement> {
  return {
    prefs: lirePreferencesTableau(stockageLocal(), module),
    actif: false,
    cible: null,
    portee: 'cellule',
    nombre: 0,
    basculer: rien,
    cibler: rien,
    setPortee: rien,
    choisir: rien,
    reinitialiser: rien,
  };
}

export function PrechauffageListe({ module, devise, role }: { module: DescripteurModule; devise: string; role: Droits }) {
  // 0: waiting for the dashboard's frame to be painted; then one step each; past them: done.
  const [etape, setEtape] = useState(() => (listeDejaDessinee ? ETAPES.length + 1 : 0));
  const fin = etape > ETAPES.length;
  useEffect(() => {
    if (fin) {
      listeDejaDessinee = true;
      return;
    }
    return plusTard(etape === 0, () => setEtape((e) => e + 1));
  }, [etape, fin]);

  const lot = premierLotPreLu(module.table);
  if (etape === 0 || fin || !lot || lot.length === 0) return null;
  const quoi = ETAPES[etape - 1];
  const rang = ETAPES.indexOf(quoi);
  const jusque = (partie: (typeof ETAPES)[number]) => rang >= ETAPES.indexOf(partie);
  const fiches = (typeof quoi === 'number' ? lot.slice(0, quoi) : []) as FicheModule[];
  return (
    <div className="talven-prechauffage" aria-hidden="true" inert>
      <section className="talven-module">
        <header className="talven-module-tete">
          <div>
            <h1 className="talven-module-titre">{module.nom}</h1>
            {jusque('compte') && <p className="talven-module-compte">{ligneCompte(lot, role.peutEcrire)}</p>}
          </div>
          {jusque('outils') && (
            <OutilsListe
              module={module}
              peutEcrire={role.peutEcrire}
              telephone={false}
              listeVide={false}
              occupe={false}
              orientationListe={lireOrientations(stockageLocal()).liste}
              nbAlignement={0}
              modeAlignement={false}
              onImporter={rien}
              onExporter={rien}
              onOrientationListe={rien}
              onAlignement={rien}
              onApercu={rien}
              onFicheVierge={rien}
              tiroir={false}
              onTiroir={rien}
            />
          )}
        </header>
        {quoi === 'indicateurs' && <Indicateurs module={module} filtrees={lot} devise={devise} />}
        {jusque('barre') && (
          <VueListe
            module={module}
            devise={devise}
            role={role}
            telephone={false}
            // The bars alone first: the table comes with the next steps.
            chargement={quoi === 'barre'}
            total={lot.length}
            filtrees={fiches}
            recherche=""
            filtreStatut={FILTRE_TOUS}
            tri={{ colonne: module.triDefaut?.colonne ?? null, sens: module.triDefaut?.sens ?? 'desc' }}
            selection={new Set()}
            onRecherche={rien}
            onFiltre={rien}
            onEffacerFiltres={rien}
            onTrier={rien}
            onCocher={rien}
            onToutCocher={rien}
            onNouveau={rien}
            onOuvrir={rien}
            onModifier={rien}
            onActions={rien}
            onSupprimerSelection={rien}
            onExporterSelection={rien}
            occupe={false}
            alignement={alignementFixe(module)}
          />
        )}
      </section>
    </div>
  );
}
