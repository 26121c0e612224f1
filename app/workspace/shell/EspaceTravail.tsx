import { useEffect, useState, type ReactNode } from 'react';

import type { ClientConflitWifi } from '../../lan';
import { DialogueConflits } from '../../lan/ecrans';
import type { FicheModule } from '../../records';
import { CarteMessage, Dialogue, useLargeur } from '../../ui';
import type { Theme } from '../theme';
import { Entete } from './Entete';
import { ECRANS, type ContexteEcran } from './ecrans';
import { ecranAutorise } from './navigation';
import { BarreBas, BarreContexte, BarreLaterale, TiroirModules, TiroirPlus } from './Navigations';
import { REGISTRE_ECRANS } from './registre';
import { useAlertes } from './useAlertes';
import { useScanReferences } from './useScanReferences';

export interface PropsEspaceTravail extends ContexteEcran {
  theme: Theme;
  onBasculerTheme: () => void;
  onVerrouiller: () => void;
  /** Collaborator mode: the LAN banner above everything, and the client that settles LAN conflicts. */
  banniere?: ReactNode;
  clientConflits?: ClientConflitWifi | null;
}

/** Header, navigation surfaces and the current screen, drawn from the registry. */
export function EspaceTravail(p: PropsEspaceTravail) {
  const { coquille } = p;
  const { nav, droits, modeFormation } = coquille;
  const largeur = useLargeur();
  const [barreRepliee, setBarreRepliee] = useState(false);
  const [messageEquipe, setMessageEquipe] = useState<{ texte: string; n: number } | null>(null);
  const entree = REGISTRE_ECRANS[nav.ecran];
  const [ficheDemandee, setFicheDemandee] = useState<{ moduleId: string; fiche: FicheModule; n: number } | null>(null);
  const [messageScan, setMessageScan] = useState('');

  const [listeRapport, setListeRapport] = useState<'rapport-retard' | 'rapport-a-commander' | null>(null);
  const rapportsOuverts = ecranAutorise('rapports', droits, p.modeCollaborateur);
  const alertes = useAlertes(rapportsOuverts, modeFormation, p.lan?.tables);

  const ouvrirFiche = (moduleId: string, fiche: FicheModule) => {
    setMessageScan('');
    setFicheDemandee((d) => ({ moduleId, fiche, n: (d?.n ?? 0) + 1 }));
    if (nav.ecran !== 'module' || nav.moduleId !== moduleId) nav.ouvrirModule(moduleId);
  };
  // The list an alert asked for is shown once; the next visit starts at the top.
  useEffect(() => {
    if (nav.ecran !== 'rapports') setListeRapport(null);
  }, [nav.ecran]);
  const onAlerte = (liste: 'rapport-retard' | 'rapport-a-commander') => {
    setListeRapport(liste);
    nav.ouvrirEcran('rapports');
  };

  useScanReferences({
    actif: !(nav.ecran === 'module' && nav.sousVue === 'formulaire'),
    formation: modeFormation,
    tables: p.lan?.tables,
    onTrouvee: ({ module, fiche }) => ouvrirFiche(module.id, fiche),
    onAbsente: (texte) => setMessageScan(`Aucune fiche pour « ${texte} ».`),
  });

  const verrouiller = () => {
    nav.fermerTiroirs();
    p.onVerrouiller();
  };

  const barreBasVisible = entree.afficherBarreInferieure && !(nav.ecran === 'module' && nav.sousVue !== 'liste');
  const navProps = {
    ecran: nav.ecran,
    moduleId: nav.moduleId,
    droits,
    modeCollaborateur: p.modeCollaborateur,
    onModule: nav.ouvrirModule,
    onEcran: nav.ouvrirEcran,
  };
  const tiroirProps = { ...navProps, theme: p.theme, onTheme: p.onBasculerTheme, onVerrouiller: verrouiller, onFermer: nav.fermerTiroirs };

  return (
    <div className={'talven-espace' + (barreBasVisible ? '' : ' talven-sans-barre-bas')}>
      {p.banniere}
      {modeFormation && (
        <div className="talven-banner-formation">
          <span>Mode formation — Données fictives isolées</span>
          <button type="button" className="talven-btn" onClick={() => coquille.setModeFormation(false)}>
            Revenir au mode opérationnel
          </button>
        </div>
      )}
      <Entete
        ecran={nav.ecran}
        theme={p.theme}
        telephone={p.telephone}
        identifiant={p.compte.identifiant}
        modeCollaborateur={p.modeCollaborateur}
        peutGererParametres={ecranAutorise('parametres', droits, p.modeCollaborateur)}
        barreLateraleRepliee={barreRepliee}
        onRetour={nav.retour}
        onMenu={nav.basculerTiroirModules}
        onBasculerBarreLaterale={() => setBarreRepliee((r) => !r)}
        onTheme={p.onBasculerTheme}
        onParametres={() => nav.ouvrirEcran('parametres')}
        onVerrouiller={verrouiller}
      />
      {nav.tiroirModules && <TiroirModules {...tiroirProps} />}
      <div className="talven-corps">
        {largeur !== 'telephone' && <BarreLaterale {...navProps} largeur={largeur} repliee={barreRepliee} />}
        <main className="talven-principal">
          {p.telephone && entree.afficherBarreContextuelle && (
            <BarreContexte
              titre={entree.titreDefaut}
              boutonAccueil={entree.afficherBoutonAccueil}
              onRetour={nav.retour}
              onAccueil={() => nav.ouvrirEcran('accueil', true)}
            />
          )}
          <CarteMessage message={messageScan} testId="message-scan" onFermer={() => setMessageScan('')} />
          {ecranAutorise(nav.ecran, droits, p.modeCollaborateur) && ECRANS[nav.ecran]({
              ...p,
              messageEquipe,
              ficheDemandee,
              ouvrirFiche,
              alertes: rapportsOuverts ? alertes : null,
              onAlerte,
              listeRapport: nav.ecran === 'rapports' ? listeRapport : null,
            })}
        </main>
      </div>
      {nav.tiroirPlus && <TiroirPlus {...tiroirProps} />}
      {largeur === 'telephone' && barreBasVisible && <BarreBas {...navProps} plusOuvert={nav.tiroirPlus} onPlus={nav.basculerTiroirPlus} />}
      <DialogueConflits
        utilisateur={p.compte.identifiant}
        client={p.clientConflits}
        onResolu={(r) => {
          if (r.recompter) void coquille.recompter();
          if (r.message) setMessageEquipe((m) => ({ texte: r.message ?? '', n: (m?.n ?? 0) + 1 }));
        }}
      />
      {nav.gardeOuverte && (
        <Dialogue
          titre="Modifications non enregistrées"
          libelle="Quitter le formulaire en cours"
          testId="modal-protection-nav"
          onFermer={nav.continuerSaisie}
          actions={
            <>
              <button type="button" className="talven-btn" onClick={nav.continuerSaisie}>
                Continuer la saisie
              </button>
              <button type="button" className="talven-btn talven-btn-danger" onClick={nav.quitterSansEnregistrer}>
                Quitter sans enregistrer
              </button>
            </>
          }
        >
          <p>
            Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire ou quitter sans
            enregistrer ?
          </p>
        </Dialogue>
      )}
    </div>
  );
}
