import type { TitreOfficiel } from '../../documents';
import { EDITEUR, IMAGES_EDITEUR, NOM_PRODUIT, svgEnDataUrl } from '../../records';
import { Dialogue } from '../../ui';

const IMAGES = {
  logo: svgEnDataUrl(IMAGES_EDITEUR.logo),
  signature: svgEnDataUrl(IMAGES_EDITEUR.signature),
  cachet: svgEnDataUrl(IMAGES_EDITEUR.cachet),
};

function phrase(t: TitreOfficiel): string {
  return t.typeTitre === 'diplome'
    ? `${EDITEUR.marque} certifie que ${t.apprenant} a réussi l'intégralité des 5 modules de formation à l'utilisation de ${NOM_PRODUIT}.`
    : `${EDITEUR.marque} certifie que ${t.apprenant} a réussi le module « ${t.moduleNom ?? ''} » de ${NOM_PRODUIT} avec la note vérifiée de ${t.note ?? 0}/20.`;
}

/** The title as an on-screen sheet, with its PDF download. */
export function ApercuTitre(p: { titre: TitreOfficiel; occupe: boolean; onTelecharger: () => void; onFermer: () => void }) {
  const t = p.titre;
  const diplome = t.typeTitre === 'diplome';
  return (
    <Dialogue
      titre={diplome ? 'Diplôme officiel TALVEN' : 'Certificat de réussite TALVEN'}
      libelle="Titre officiel TALVEN"
      testId="apercu-titre"
      classe="talven-dialogue-titre-officiel"
      onFermer={p.onFermer}
      actions={
        <button
          type="button"
          className="talven-btn talven-btn-primaire"
          data-testid="telecharger-titre-pdf"
          disabled={p.occupe}
          onClick={p.onTelecharger}
        >
          Télécharger en PDF officiel
        </button>
      }
    >
      <button type="button" className="talven-btn talven-dialogue-fermer" onClick={p.onFermer}>
        Fermer
      </button>
      <div className="talven-titre-feuille" data-testid="feuille-titre">
        <div className="talven-titre-bande" />
        <div className="talven-titre-entete">
          <div>
            <div className="talven-titre-marque">{EDITEUR.marque}</div>
            <div className="talven-titre-devise">{EDITEUR.devise}</div>
            <div>{EDITEUR.numeroAssistanceWhatsApp}</div>
          </div>
          <img className="talven-titre-logo" src={IMAGES.logo} alt={EDITEUR.marque} />
          <div className="talven-titre-refs">
            <div>
              <strong>Réf. :</strong> {t.reference}
            </div>
            <div>{'Réussite : ' + t.dateReussite}</div>
            <div>{'Délivré le : ' + t.dateDelivrance}</div>
          </div>
        </div>
        <h3 className="talven-titre-intitule">
          {diplome ? 'DIPLÔME OFFICIEL TALVEN DE FIN DE FORMATION' : 'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE'}
        </h3>
        <p className="talven-titre-apprenant">{t.apprenant}</p>
        <p className="talven-titre-phrase">{phrase(t)}</p>
        <div className="talven-titre-signature">
          <div>{`Fait à ${EDITEUR.lieuSignature}, le ${t.dateDelivrance}`}</div>
          <div className="talven-titre-pour">{'POUR ' + EDITEUR.marque}</div>
          <div className="talven-titre-fonction">{EDITEUR.signataireTitre}</div>
          <div className="talven-titre-visuels">
            <img src={IMAGES.signature} alt="Signature" />
            <img src={IMAGES.cachet} alt="Cachet" />
          </div>
          <div className="talven-titre-filet" />
          <div className="talven-titre-signataire">{EDITEUR.signataireNom}</div>
        </div>
      </div>
    </Dialogue>
  );
}
