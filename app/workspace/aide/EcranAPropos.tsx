import { DESCRIPTION_PRODUIT, EDITEUR, NOM_PRODUIT, VERSION_PRODUIT } from '../../records';

export function EcranAPropos() {
  return (
    <section className="talven-ecran talven-apropos" data-testid="ecran-apropos">
      <div className="talven-apropos-tete">
        <img src="medias/logos/favicon.svg" alt="" className="talven-apropos-logo" />
        <span className="talven-puce-editeur">
          <img src="medias/logos/logo-atelier-mobile-hdr.svg" alt="TALVEN" />
        </span>
        <div>
          <h1>{'À propos — ' + NOM_PRODUIT}</h1>
          <p className="talven-muet">{'Version publique ' + VERSION_PRODUIT}</p>
        </div>
      </div>
      <p>{DESCRIPTION_PRODUIT}</p>
      <p>
        <strong>Version publique :</strong> {VERSION_PRODUIT}
        <br />
        <strong>Assistance officielle TALVEN (WhatsApp) :</strong> {EDITEUR.numeroAssistanceWhatsApp}
        <br />
        <strong>Portail officiel :</strong> {EDITEUR.adresseWeb}
      </p>
      <hr className="talven-separateur" />
      <div className="talven-carte-editeur">
        <p className="talven-editeur-titre">Éditeur officiel</p>
        <p className="talven-editeur-devise">{EDITEUR.devise}</p>
        <div className="talven-editeur-signature">
          <p>POUR TALVEN</p>
          <p className="talven-editeur-fonction">{EDITEUR.signataireTitre}</p>
          <div className="talven-editeur-visuels">
            <img src="medias/logos/signature-editeur.svg" alt="Signature" />
            <img src="medias/logos/cachet-editeur.svg" alt="Cachet" />
          </div>
          <div className="talven-editeur-filet" />
          <p className="talven-editeur-nom">{EDITEUR.signataireNom}</p>
        </div>
      </div>
    </section>
  );
}
