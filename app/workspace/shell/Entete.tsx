import { useLayoutEffect, useRef } from 'react';

import { NOM_PRODUIT } from '../../records';
import { Icone } from '../../ui';
import { ajusterTitre, libererTitre, titreDepuisElement } from '../../ui';
import type { Theme } from '../theme';
import type { CleEcran } from './registre';

export function Entete(props: {
  ecran: CleEcran;
  theme: Theme;
  telephone: boolean;
  identifiant: string;
  modeCollaborateur: boolean;
  peutGererParametres: boolean;
  barreLateraleRepliee: boolean;
  onRetour: () => void;
  onMenu: () => void;
  onBasculerBarreLaterale: () => void;
  onTheme: () => void;
  onParametres: () => void;
  onVerrouiller: () => void;
}) {
  const titre = useRef<HTMLHeadingElement>(null);
  const { telephone, identifiant, ecran } = props;

  // Fitted after every change that can move the title's room.
  useLayoutEffect(() => {
    const el = titre.current;
    if (!el) return;
    const ajuster = () => {
      if (telephone) ajusterTitre(titreDepuisElement(el));
      else libererTitre(el);
    };
    ajuster();
    window.addEventListener('resize', ajuster);
    window.addEventListener('orientationchange', ajuster);
    return () => {
      window.removeEventListener('resize', ajuster);
      window.removeEventListener('orientationchange', ajuster);
    };
  }, [telephone, identifiant, ecran]);

  const collab = props.modeCollaborateur;
  return (
    <header className="talven-entete talven-non-imprimable">
      <div className="talven-entete-gauche">
        {ecran !== 'accueil' && (
          <button type="button" className="talven-btn talven-btn-discret talven-seulement-tablette" data-testid="btn-retour-header" onClick={props.onRetour}>
            <Icone nom="chevron-gauche" />
            Retour
          </button>
        )}
        <button
          type="button"
          className="talven-btn talven-btn-discret talven-btn-icone talven-sauf-bureau"
          data-testid="bouton-menu-mobile"
          aria-label="Modules"
          onClick={props.onMenu}
        >
          <Icone nom="menu" />
          <span className="talven-seulement-tablette">Modules</span>
        </button>
        <button type="button" className="talven-btn talven-btn-discret talven-seulement-bureau" onClick={props.onBasculerBarreLaterale}>
          <Icone nom="menu" />
          {props.barreLateraleRepliee ? 'Afficher menu' : 'Masquer menu'}
        </button>
        <img src="medias/logos/favicon.svg" alt="" className="talven-logo-app" data-testid="logo-app-hdr" />
        <span className="talven-puce-editeur talven-seulement-bureau">
          <img src="medias/logos/logo-atelier-mobile-hdr.svg" alt="TALVEN" />
        </span>
        <h1 ref={titre} className="talven-titre-app" data-testid="titre-app-header">
          {NOM_PRODUIT}
        </h1>
      </div>
      <div className="talven-entete-droite">
        <button
          type="button"
          className="talven-btn talven-btn-discret talven-btn-icone talven-cache-telephone"
          data-testid="bouton-theme"
          aria-label="Changer de thème"
          title="Changer de thème"
          onClick={props.onTheme}
        >
          <Icone nom={props.theme === 'clair' ? 'mode-sombre' : 'mode-clair'} />
        </button>
        {props.peutGererParametres && !collab && (
          <button
            type="button"
            className="talven-btn talven-btn-discret talven-btn-icone talven-cache-telephone"
            data-testid="bouton-parametres"
            aria-label="Paramètres"
            title="Paramètres"
            onClick={props.onParametres}
          >
            <Icone nom="parametres" />
          </button>
        )}
        <button
          type="button"
          className="talven-btn talven-btn-icone talven-btn-verrou"
          data-testid="bouton-verrouiller"
          aria-label={collab ? 'Déconnecter la session Wi-Fi' : 'Verrouiller la session'}
          title={(collab ? 'Déconnexion (' : 'Verrouiller (') + identifiant + ')'}
          onClick={props.onVerrouiller}
        >
          <Icone nom="cadenas" />
        </button>
      </div>
    </header>
  );
}
