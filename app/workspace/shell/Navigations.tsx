import type { Droits } from '../../access';
import { MODULES } from '../../records';
import { Icone } from '../../ui';
import type { Largeur } from '../../ui';
import type { Theme } from '../theme';
import { entreesAdministration } from './menus';
import type { CleEcran } from './registre';

interface PropsNav {
  ecran: CleEcran;
  moduleId: string;
  droits: Droits;
  modeCollaborateur: boolean;
  onModule: (id: string) => void;
  onEcran: (ecran: CleEcran, reinitialiser?: boolean) => void;
}

interface PropsTiroir extends PropsNav {
  theme: Theme;
  onTheme: () => void;
  onVerrouiller: () => void;
  onFermer: () => void;
}

function Item(props: { actif?: boolean; icone: string; libelle: string; testId?: string; titre?: string; danger?: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      className={'talven-nav-item' + (props.actif ? ' actif' : '') + (props.danger ? ' danger' : '')}
      data-testid={props.testId}
      title={props.titre}
      aria-current={props.actif ? 'page' : undefined}
      onClick={props.onClick}
    >
      <Icone nom={props.icone} taille={18} />
      <span>{props.libelle}</span>
    </button>
  );
}

const estActifModule = (p: PropsNav, id: string) => p.ecran === 'module' && p.moduleId === id;

export function BarreLaterale(p: PropsNav & { largeur: Largeur; repliee: boolean }) {
  return (
    <nav className={'talven-barre-laterale talven-non-imprimable' + (p.repliee && p.largeur === 'bureau' ? ' replie' : '')} aria-label="Navigation">
      <Item actif={p.ecran === 'accueil'} icone="accueil" libelle="Accueil" testId="nav-accueil" onClick={() => p.onEcran('accueil', true)} />
      <div className="talven-nav-separateur" />
      {MODULES.map((m) => (
        <Item
          key={m.id}
          actif={estActifModule(p, m.id)}
          icone={m.icone}
          libelle={p.largeur === 'bureau' ? m.nom : m.nomCourt}
          titre={m.nom}
          testId={'nav-' + m.id}
          onClick={() => p.onModule(m.id)}
        />
      ))}
      <div className="talven-nav-separateur" />
      {entreesAdministration('barreLaterale', p.droits, p.modeCollaborateur).map(({ entree, libelle }) => (
        <Item key={entree.ecran} actif={p.ecran === entree.ecran} icone={entree.icone} libelle={libelle} testId={entree.testId} onClick={() => p.onEcran(entree.ecran)} />
      ))}
    </nav>
  );
}

function ItemsSession(p: PropsTiroir & { libelleVerrou: string }) {
  return (
    <>
      <Item
        icone={p.theme === 'clair' ? 'mode-sombre' : 'mode-clair'}
        libelle={p.theme === 'clair' ? 'Mode sombre' : 'Mode clair'}
        testId="drawer-theme"
        onClick={() => {
          p.onTheme();
          p.onFermer();
        }}
      />
      <Item icone="cadenas" libelle={p.modeCollaborateur ? 'Déconnexion Wi-Fi' : p.libelleVerrou} danger onClick={p.onVerrouiller} />
    </>
  );
}

export function TiroirModules(p: PropsTiroir) {
  return (
    <>
      <div className="talven-tiroir-voile" onClick={p.onFermer} />
      <nav className="talven-tiroir" data-testid="drawer-modules" aria-label="Menu des modules">
        <p className="talven-tiroir-section">Navigation</p>
        <Item actif={p.ecran === 'accueil'} icone="accueil" libelle="Tableau de bord" testId="nav-accueil" onClick={() => p.onEcran('accueil', true)} />
        <p className="talven-tiroir-section">Modules métier</p>
        {MODULES.map((m) => (
          <Item key={m.id} actif={estActifModule(p, m.id)} icone={m.icone} libelle={m.nom} testId={'nav-' + m.id} onClick={() => p.onModule(m.id)} />
        ))}
        <p className="talven-tiroir-section">Administration &amp; Outils</p>
        {entreesAdministration('tiroirModules', p.droits, p.modeCollaborateur).map(({ entree, libelle }) => (
          <Item key={entree.ecran} actif={p.ecran === entree.ecran} icone={entree.icone} libelle={libelle} testId={entree.testId} onClick={() => p.onEcran(entree.ecran)} />
        ))}
        <p className="talven-tiroir-section">Session &amp; Affichage</p>
        <ItemsSession {...p} libelleVerrou="Verrouiller la session" />
      </nav>
    </>
  );
}

export function TiroirPlus(p: PropsTiroir) {
  return (
    <>
      <div className="talven-tiroir-voile" onClick={p.onFermer} />
      <nav className="talven-tiroir talven-tiroir-bas" data-testid="drawer-plus" aria-label="Plus">
        <p className="talven-tiroir-section">Autres modules</p>
        {MODULES.slice(3).map((m) => (
          <Item key={m.id} actif={estActifModule(p, m.id)} icone={m.icone} libelle={m.nom} testId={'nav-' + m.id} onClick={() => p.onModule(m.id)} />
        ))}
        <p className="talven-tiroir-section">Administration &amp; Outils</p>
        <Item actif={p.ecran === 'accueil'} icone="accueil" libelle="Tableau de bord" testId="nav-accueil" onClick={() => p.onEcran('accueil', true)} />
        {entreesAdministration('tiroirPlus', p.droits, p.modeCollaborateur).map(({ entree, libelle }) => (
          <Item key={entree.ecran} actif={p.ecran === entree.ecran} icone={entree.icone} libelle={libelle} testId={entree.testId} onClick={() => p.onEcran(entree.ecran)} />
        ))}
        <p className="talven-tiroir-section">Affichage &amp; Session</p>
        <ItemsSession {...p} libelleVerrou="Verrouiller" />
      </nav>
    </>
  );
}

export function BarreBas(p: PropsNav & { plusOuvert: boolean; onPlus: () => void }) {
  return (
    <nav className="talven-barre-bas talven-non-imprimable" data-testid="barre-navigation-bas" aria-label="Navigation principale">
      {MODULES.slice(0, 3).map((m) => (
        <Item key={m.id} actif={estActifModule(p, m.id)} icone={m.icone} libelle={m.nomCourt} testId={'nav-' + m.id} onClick={() => p.onModule(m.id)} />
      ))}
      <Item actif={p.plusOuvert} icone="bouton-plus" libelle="Plus" testId="btn-nav-plus" onClick={p.onPlus} />
    </nav>
  );
}

export function BarreContexte(p: { titre: string; boutonAccueil: boolean; onRetour: () => void; onAccueil: () => void }) {
  return (
    <div className="talven-barre-contexte talven-non-imprimable" data-testid="barre-contextuelle-ecran">
      <button type="button" className="talven-btn talven-btn-discret" data-testid="btn-retour-contextuel" onClick={p.onRetour}>
        <Icone nom="chevron-gauche" />
        Retour
      </button>
      <h2>{p.titre}</h2>
      {p.boutonAccueil ? (
        <button type="button" className="talven-btn talven-btn-discret" data-testid="btn-accueil-contextuel" onClick={p.onAccueil}>
          <Icone nom="accueil" />
          Accueil
        </button>
      ) : (
        <span className="talven-espaceur-56" />
      )}
    </div>
  );
}
