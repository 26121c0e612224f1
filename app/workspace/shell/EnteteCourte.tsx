import { NOM_PRODUIT } from '../../records';

/** Header of the screens before the workspace: logos and product name only. */
export function EnteteCourte() {
  return (
    <header className="talven-entete talven-entete-court">
      <img src="medias/logos/favicon.svg" alt="" className="talven-logo-app" data-testid="logo-app-hdr" />
      <span className="talven-puce-editeur talven-seulement-bureau">
        <img src="medias/logos/logo-atelier-mobile-hdr.svg" alt="TALVEN" />
      </span>
      <span className="talven-titre-app" data-testid="titre-app-header">
        {NOM_PRODUIT}
      </span>
    </header>
  );
}
