import { useCallback, useEffect, useMemo, useState } from 'react';

import { EcranEquipe, droitsDuRole, type Compte, type Invitation } from '../../access';
import { MODULES, compterFichesHorsFormation, genererExemples, moduleParId, type ProfilOrganisation } from '../../records';
import { EcranAide, EcranAPropos } from '../aide';
import { Dialogue } from '../commun';
import { EcranJournal } from '../journal';
import { EcranModule } from '../module';
import { EcranParametres } from '../parametres';
import { useLargeur, type ReglagesFormulaire, type Theme } from '../theme';
import { Entete } from './Entete';
import { BarreBas, BarreContexte, BarreLaterale, TiroirModules, TiroirPlus } from './Navigations';
import { TableauDeBord } from './TableauDeBord';
import { REGISTRE_ECRANS, type CleEcran } from './registre';
import { useNavigation } from './useNavigation';

export interface PropsEspaceTravail {
  compte: Compte;
  comptes: Compte[];
  profil: ProfilOrganisation;
  invitations: Invitation[];
  theme: Theme;
  reglages: ReglagesFormulaire;
  telephone: boolean;
  appareilCourt: string;
  /** Always false until the collaborator client exists; the owner-only screens key off it. */
  modeCollaborateur: boolean;
  onBasculerTheme: () => void;
  onReglages: (r: ReglagesFormulaire) => void;
  onProfil: (p: ProfilOrganisation) => void;
  onComptes: (c: Compte[]) => void;
  onInvitations: (i: Invitation[]) => void;
  onVerrouiller: () => void;
}

export function EspaceTravail(p: PropsEspaceTravail) {
  const droits = useMemo(() => droitsDuRole(p.compte.role), [p.compte.role]);
  const largeur = useLargeur();
  const [compteurs, setCompteurs] = useState<Record<string, number>>({});
  const [barreRepliee, setBarreRepliee] = useState(false);
  const [modeFormation, setModeFormation] = useState(false);
  // Reloaded on each visit of the screen, as the journal and Équipe screens expect.
  const [visite, setVisite] = useState(0);

  const recompter = useCallback(async () => {
    try {
      setCompteurs(await compterFichesHorsFormation());
    } catch {
      /* counts stay as they were; the module screens report their own read errors */
    }
  }, []);

  useEffect(() => {
    void recompter();
  }, [recompter]);

  const surArrivee = useCallback(
    (ecran: CleEcran) => {
      if (ecran === 'accueil') void recompter();
      setVisite((v) => v + 1);
    },
    [recompter],
  );
  const nav = useNavigation(droits, p.modeCollaborateur, surArrivee);
  const entree = REGISTRE_ECRANS[nav.ecran];
  const module = moduleParId(nav.moduleId);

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
      {modeFormation && (
        <div className="talven-banner-formation">
          <span>Mode formation — Données fictives isolées</span>
          <button type="button" className="talven-btn" onClick={() => setModeFormation(false)}>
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
        peutGererParametres={droits.peutGererParametres}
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
          {nav.ecran === 'accueil' && (
            <TableauDeBord
              profil={p.profil}
              compte={p.compte}
              droits={droits}
              compteurs={compteurs}
              appareilCourt={p.appareilCourt}
              modeCollaborateur={p.modeCollaborateur}
              telephone={p.telephone}
              onChargerExemples={async () => {
                await genererExemples(p.compte.identifiant);
                await recompter();
              }}
              onModule={nav.ouvrirModule}
              onAide={() => nav.ouvrirEcran('aide')}
            />
          )}
          {nav.ecran === 'module' && (
            <EcranModule
              config={module}
              utilisateur={p.compte.identifiant}
              role={droits}
              devise={p.profil.devise}
              structure={p.profil}
              modeFormation={modeFormation}
              onDirtyChange={nav.setSale}
              onVueChange={nav.setSousVue}
              onEntrainerFormulaire={(id) => {
                setModeFormation(true);
                nav.ouvrirModule(id);
              }}
              onDonneesModifiees={() => void recompter()}
            />
          )}
          {nav.ecran === 'formation' && (
            <section data-testid="ecran-formation">
              <h1>Formation hors ligne</h1>
            </section>
          )}
          {nav.ecran === 'aide' && (
            <EcranAide modules={MODULES} onOuvrirModule={nav.ouvrirModule} onOuvrirFormation={() => nav.ouvrirEcran('formation')} />
          )}
          {nav.ecran === 'apropos' && <EcranAPropos />}
          {nav.ecran === 'journal' && droits.peutVoirAudit && !p.modeCollaborateur && <EcranJournal key={visite} />}
          {nav.ecran === 'equipe' && droits.peutGererEquipe && !p.modeCollaborateur && (
            <EcranEquipe
              key={visite}
              compte={p.compte}
              profil={p.profil}
              invitations={p.invitations}
              onComptes={p.onComptes}
              onInvitations={p.onInvitations}
            />
          )}
          {nav.ecran === 'parametres' && droits.peutGererParametres && !p.modeCollaborateur && (
            <EcranParametres
              compte={p.compte}
              profil={p.profil}
              reglages={p.reglages}
              telephone={p.telephone}
              onProfil={p.onProfil}
              onReglages={p.onReglages}
              onDonneesModifiees={recompter}
            />
          )}
        </main>
      </div>
      {nav.tiroirPlus && <TiroirPlus {...tiroirProps} />}
      {largeur === 'telephone' && barreBasVisible && <BarreBas {...navProps} plusOuvert={nav.tiroirPlus} onPlus={nav.basculerTiroirPlus} />}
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
