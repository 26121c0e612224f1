import { useState } from 'react';

import { EDITEUR, NOM_PRODUIT, type DescripteurModule } from '../../records';
import { Icone } from '../../ui';
import { champsAGuider, nomDocument } from './guide';

export function EcranAide(p: {
  modules: readonly DescripteurModule[];
  onOuvrirModule: (id: string) => void;
  onOuvrirFormation: () => void;
}) {
  const [onglet, setOnglet] = useState('demarrage');
  const module = p.modules.find((m) => m.id === onglet);
  return (
    <section className="talven-ecran" data-testid="ecran-aide">
      <div className="talven-ecran-tete">
        <div>
          <h1>{'Aide interactive hors ligne — ' + NOM_PRODUIT}</h1>
          <p className="talven-muet">
            Guide pas-à-pas disponible sans Internet · Assistance WhatsApp : <strong>{EDITEUR.numeroAssistanceWhatsApp}</strong>
          </p>
        </div>
        <button type="button" className="talven-btn talven-btn-primaire" onClick={p.onOuvrirFormation}>
          <Icone nom="formation" />
          Ouvrir la Formation
        </button>
      </div>
      <div className="talven-onglets" role="tablist">
        <button
          type="button"
          role="tab"
          aria-selected={onglet === 'demarrage'}
          className={'talven-btn' + (onglet === 'demarrage' ? ' talven-btn-primaire' : '')}
          onClick={() => setOnglet('demarrage')}
        >
          Prise en main
        </button>
        {p.modules.map((m) => (
          <button
            key={m.id}
            type="button"
            role="tab"
            aria-selected={onglet === m.id}
            className={'talven-btn' + (onglet === m.id ? ' talven-btn-primaire' : '')}
            onClick={() => setOnglet(m.id)}
          >
            <Icone nom={m.icone} />
            {m.nomCourt || m.nom}
          </button>
        ))}
      </div>
      {!module ? (
        <div className="talven-grille-aide">
          <article className="talven-carte">
            <h2>1. Travail 100 % hors ligne et données locales</h2>
            <p>
              Toutes vos données sont enregistrées directement sur votre appareil. Aucune connexion Internet n&apos;est requise pour saisir,
              rechercher, filtrer, imprimer ou exporter vos documents PDF et CSV.
            </p>
          </article>
          <article className="talven-carte">
            <h2>2. Sauvegardes chiffrées et sécurité</h2>
            <p>
              Dans <strong>Paramètres</strong>, exportez régulièrement une sauvegarde chiffrée AES-256-GCM protégée par votre phrase secrète.
              Verrouillez votre session en un clic avec le bouton cadenas dans la barre supérieure.
            </p>
          </article>
        </div>
      ) : (
        <article className="talven-carte">
          <h2>{'Module : ' + module.nom}</h2>
          <p>
            Objet géré : <strong>{module.objetCentral}</strong> · Document associé : <strong>{nomDocument(module)}</strong>.
          </p>
          <ol className="talven-etapes-aide">
            <li>
              Touchez le bouton carré <strong>« + »</strong> en haut à droite de la liste pour ouvrir le formulaire de création.
            </li>
            <li>
              Renseignez les champs obligatoires : <strong>{champsAGuider(module)}</strong>.
            </li>
            <li>
              Cliquez sur <strong>Ouvrir</strong> sur n&apos;importe quelle ligne pour consulter la fiche complète, modifier, partager sur WhatsApp,
              afficher l&apos;<strong>Aperçu A4</strong>, <strong>Imprimer</strong> ou <strong>Exporter en PDF</strong>.
            </li>
            <li>
              Utilisez <strong>Fiche vierge</strong> pour imprimer un relevé papier à remplir sur le terrain puis reporter sans doublon, ou{' '}
              <strong>CSV</strong> pour exporter / importer vos tableaux.
            </li>
          </ol>
          <button type="button" className="talven-btn talven-btn-primaire" onClick={() => p.onOuvrirModule(module.id)}>
            <Icone nom={module.icone} />
            {'Ouvrir ' + module.nom}
          </button>
        </article>
      )}
    </section>
  );
}
