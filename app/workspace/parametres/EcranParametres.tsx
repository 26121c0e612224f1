import { useState, type ChangeEvent } from 'react';

import type { Compte } from '../../access';
import { PAYS, appliquerPays, effacerExemples, genererExemples, libellePays, type ProfilOrganisation } from '../../records';
import { CarteMessage, Icone, useActionOccupee } from '../../ui';
import type { ReglagesFormulaire } from '../theme';
import { AffichageFormulaires } from './AffichageFormulaires';
import { DialogueSauvegarde, type DemandeSauvegarde } from './DialogueSauvegarde';
import { SectionComptoir } from './SectionComptoir';
import { SectionSauvegardeAuto } from './SectionSauvegardeAuto';
import { SectionOrientation } from './SectionOrientation';
import { SectionVisuels } from './SectionVisuels';
import { MESSAGE_PROFIL_DEFAUT, enregistrerProfil } from './profil';

export interface PropsParametres {
  compte: Compte;
  profil: ProfilOrganisation;
  reglages: ReglagesFormulaire;
  telephone: boolean;
  /** Changes on each opening of the screen: the orientations are read again from storage. */
  visite?: number;
  onProfil: (p: ProfilOrganisation) => void;
  onReglages: (r: ReglagesFormulaire) => void;
  onDonneesModifiees: () => Promise<void> | void;
}

export function EcranParametres(p: PropsParametres) {
  const [message, setMessage] = useState('');
  const { occupe, executer } = useActionOccupee();
  const [sauvegarde, setSauvegarde] = useState<DemandeSauvegarde | null>(null);

  const choisirSauvegarde = (e: ChangeEvent<HTMLInputElement>) => {
    const fichier = e.target.files?.[0];
    // Reset so that choosing the same file again fires a change.
    e.target.value = '';
    if (!fichier) return;
    // Read in slices by the restore itself, once the pass-phrase is typed.
    setSauvegarde({ mode: 'import', fichier });
  };

  /** The session takes the profile at once; the message only once it is stored. */
  const enregistrer = async (profil: ProfilOrganisation, texte = MESSAGE_PROFIL_DEFAUT) => {
    p.onProfil(profil);
    if (await enregistrerProfil(profil, p.compte.identifiant)) setMessage(texte);
  };
  const modifier = (champ: keyof ProfilOrganisation, valeur: string) => p.onProfil({ ...p.profil, [champ]: valeur });

  const exemples = (generer: boolean) =>
    executer(async () => {
      try {
        if (generer) {
          const n = await genererExemples(p.compte.identifiant);
          setMessage(n + ' exemples créés.');
        } else {
          const n = await effacerExemples(p.compte.identifiant);
          setMessage(n + ' exemples supprimés (vos fiches réelles sont préservées).');
        }
        await p.onDonneesModifiees();
      } catch {
        setMessage("L'opération sur les exemples n'a pas abouti : aucune fiche n'a été modifiée.");
      }
    });

  return (
    <section className="talven-ecran" data-testid="ecran-parametres">
      {p.telephone && (
        <nav className="talven-ancres" aria-label="Sections">
          <a href="#param-identite">Identité</a>
          <a href="#param-visuels">Visuels A4</a>
          <a href="#param-orientation">Orientation</a>
          <a href="#param-affichage">Affichage</a>
        </nav>
      )}
      <h1 className="talven-seulement-large">Paramètres</h1>
      <CarteMessage message={message} testId="message-parametres" onFermer={() => setMessage('')} />
      <form
        id="param-identite"
        className="talven-carte"
        onSubmit={(e) => {
          e.preventDefault();
          void enregistrer(p.profil);
        }}
      >
        <h2>Identité de votre entreprise et documents A4</h2>
        <div className="talven-grille-champs">
          <div className="talven-champ-bloc">
            <label htmlFor="pa-nom">Entreprise *</label>
            <input id="pa-nom" data-testid="param-nom-org" value={p.profil.nomOrganisme} onChange={(e) => modifier('nomOrganisme', e.target.value)} />
          </div>
          <div className="talven-champ-bloc">
            <label htmlFor="pa-pays">Pays &amp; devise</label>
            <select id="pa-pays" value={p.profil.paysCode} onChange={(e) => p.onProfil(appliquerPays(p.profil, e.target.value))}>
              {PAYS.map((pays) => (
                <option key={pays.code} value={pays.code}>
                  {libellePays(pays)}
                </option>
              ))}
            </select>
          </div>
          <div className="talven-champ-bloc">
            <label htmlFor="pa-ville">Ville signature</label>
            <input id="pa-ville" value={p.profil.villeSignature} onChange={(e) => modifier('villeSignature', e.target.value)} />
          </div>
          <div className="talven-champ-bloc">
            <label htmlFor="pa-fonction">Fonction</label>
            <input id="pa-fonction" value={p.profil.signataireFonction} onChange={(e) => modifier('signataireFonction', e.target.value)} />
          </div>
          <div className="talven-champ-bloc">
            <label htmlFor="pa-signataire">Signataire</label>
            <input id="pa-signataire" value={p.profil.signataireNom} onChange={(e) => modifier('signataireNom', e.target.value)} />
          </div>
        </div>
        <div className="talven-champ-bloc">
          <label htmlFor="pa-mentions">Mentions en-tête A4</label>
          <textarea id="pa-mentions" rows={3} value={p.profil.mentionsDroite} onChange={(e) => modifier('mentionsDroite', e.target.value)} />
        </div>
        <button type="submit" className="talven-btn talven-btn-primaire" data-testid="btn-sauver-structure">
          Enregistrer l&apos;identité
        </button>
      </form>
      <SectionVisuels profil={p.profil} onEnregistrer={enregistrer} onErreur={setMessage} />
      <SectionOrientation key={p.visite} onMessage={setMessage} />
      <SectionComptoir key={'comptoir-' + p.visite} onMessage={setMessage} />
      <div id="param-affichage" className="talven-carte">
        <h2>Affichage des formulaires, sauvegardes chiffrées et exemples</h2>
        <AffichageFormulaires reglages={p.reglages} telephone={p.telephone} onReglages={p.onReglages} />
        <div className="talven-actions talven-actions-sauvegarde">
          <button type="button" className="talven-btn talven-btn-primaire" data-testid="btn-exporter-sauvegarde" onClick={() => setSauvegarde({ mode: 'export' })}>
            <Icone nom="cadenas" />
            Exporter sauvegarde AES-256-GCM
          </button>
          <label className="talven-btn talven-btn-fichier" data-testid="label-restaurer-sauvegarde">
            <Icone nom="importer" />
            Restaurer sauvegarde
            <input type="file" accept="application/json,.json" data-testid="input-restaurer-sauvegarde" onChange={(e) => void choisirSauvegarde(e)} />
          </label>
        </div>
        <div className="talven-actions talven-actions-exemples">
          <button type="button" className="talven-btn" data-testid="btn-generer-exemples" disabled={occupe} onClick={() => exemples(true)}>
            Générer des exemples
          </button>
          <button type="button" className="talven-btn talven-btn-danger" data-testid="btn-effacer-exemples" disabled={occupe} onClick={() => exemples(false)}>
            Effacer les exemples
          </button>
        </div>
      </div>
      <SectionSauvegardeAuto />
      {sauvegarde && (
        <DialogueSauvegarde
          demande={sauvegarde}
          profil={p.profil}
          utilisateur={p.compte.identifiant}
          onFermer={() => setSauvegarde(null)}
          onExportee={(texte) => {
            setSauvegarde(null);
            setMessage(texte);
          }}
          onRestauree={async (texte, profil) => {
            if (profil) p.onProfil(profil);
            await p.onDonneesModifiees();
            setSauvegarde(null);
            setMessage(texte);
          }}
        />
      )}
    </section>
  );
}
