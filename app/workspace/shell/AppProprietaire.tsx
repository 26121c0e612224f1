import { useCallback, useEffect, useState } from 'react';

import { RAISON_MANUELLE, creerProprietaire, type Compte, type Invitation } from '../../access';
import { AssistantProprietaire, EcranVerrou, PREFIXE_SAISIE_EQUIPE, useSurveillanceInactivite } from '../../access/ecrans';
import { calculerLibelleAppareil, gardienJournal, sauvegardeAutoPossible } from '../../host';
import { usePartageWifi } from '../../lan/ecrans';
import { NOM_PRODUIT, PROFIL_PAR_DEFAUT, fusionnerProfil, type ProfilOrganisation } from '../../records';
import { oublierEtatsConserves, useDispositionTelephone } from '../../ui';
import { EcranDonneesEffacees } from './EcranDonneesEffacees';
import { EnteteCourte } from './EnteteCourte';
import { EspaceTravail } from './EspaceTravail';
import { demarrer, ecrireSession, type EtatDemarrage } from './demarrage';
import { useAffichage } from './useAffichage';
import { useCoquille } from './useCoquille';
import { useSauvegardeAuto } from './useSauvegardeAuto';

const PROFIL_DEMARRAGE = fusionnerProfil(PROFIL_PAR_DEFAUT);
const AUCUNE_INVITATION: Invitation[] = [];

/** The owner's computer: loading, owner set-up, PIN lock or the workspace. */
export function AppProprietaire() {
  const [etat, setEtat] = useState<EtatDemarrage | null>(null);
  const [erreurDemarrage, setErreurDemarrage] = useState(false);
  // The store is empty but the anchor outside it remembers a journal.
  const [effacement, setEffacement] = useState('');
  const [appareilCourt, setAppareilCourt] = useState('');
  const telephone = useDispositionTelephone();

  useEffect(() => {
    let vivant = true;
    calculerLibelleAppareil().then(
      (a) => vivant && setAppareilCourt(a.libelle),
      () => undefined,
    );
    demarrer().then(
      async (e) => {
        const gardien = gardienJournal();
        // Only a store without accounts can be the erased one: the set-up waits for the
        // anchor's word; otherwise the comparison runs beside the opening, never before it.
        const comparaison = gardien?.demarrer().then(
          (constat) => {
            if (vivant && constat.etat === 'efface') setEffacement(constat.message);
          },
          () => undefined, // the anchor is a second opinion: without it the application still opens
        );
        if (e.comptes.length === 0) await comparaison;
        if (vivant) setEtat(e);
      },
      () => vivant && setErreurDemarrage(true),
    );
    return () => {
      vivant = false;
    };
  }, []);

  // Theme and form settings follow the open, unlocked account.
  const ouvert = etat && etat.compte && !etat.verrouille ? etat.compte : null;
  const idOuvert = ouvert?.id ?? null;
  // Held here, above the lock screen, so that a lock keeps the history and training mode.
  const coquille = useCoquille(etat?.compte ?? null, false, !!ouvert);
  const { accueilApresDeverrouillage, effacerHistorique, fermerTiroirs } = coquille.nav;
  const { theme, reglages, changerTheme, changerReglages } = useAffichage(idOuvert, telephone);

  const ouvrirSession = useCallback(
    (compte: Compte, comptes?: Compte[]) => {
      ecrireSession(compte.id);
      // Another account must not walk back through screens it may not open.
      if (etat?.compte && etat.compte.id !== compte.id) effacerHistorique();
      setEtat((e) => e && { ...e, comptes: comptes ?? e.comptes, compte, verrouille: false, raison: '' });
      accueilApresDeverrouillage();
    },
    [etat?.compte, effacerHistorique, accueilApresDeverrouillage],
  );

  const verrouiller = useCallback(
    (raison: string) => {
      ecrireSession(null);
      // Unsaved input does not survive a lock; the shell's own state does.
      oublierEtatsConserves(PREFIXE_SAISIE_EQUIPE);
      fermerTiroirs();
      setEtat((e) => e && { ...e, verrouille: true, raison });
    },
    [fermerTiroirs],
  );

  useSurveillanceInactivite(!!ouvert, idOuvert ?? '', verrouiller);
  useSauvegardeAuto(!!etat?.compte && !effacement && sauvegardeAutoPossible(), etat?.profil ?? PROFIL_DEMARRAGE);

  const creer = useCallback(
    async (identifiant: string, pin: string, profil: ProfilOrganisation) => {
      const compte = await creerProprietaire(identifiant, pin, profil);
      setEtat((e) => e && { ...e, profil });
      ouvrirSession(compte, [compte]);
    },
    [ouvrirSession],
  );

  const majProfil = useCallback((profil: ProfilOrganisation) => setEtat((e) => e && { ...e, profil }), []);
  const majComptes = useCallback((comptes: Compte[]) => setEtat((e) => e && { ...e, comptes }), []);
  const majInvitations = useCallback((invitations: Invitation[]) => setEtat((e) => e && { ...e, invitations }), []);

  // Above the lock: collaborators keep working while the owner's session is locked.
  const partage = usePartageWifi({
    compte: etat?.compte ?? null,
    profil: etat?.profil ?? PROFIL_DEMARRAGE,
    invitations: etat?.invitations ?? AUCUNE_INVITATION,
    onRecompter: () => void coquille.recompter(),
    onComptes: majComptes,
    onInvitations: majInvitations,
  });

  if (erreurDemarrage) {
    return (
      <p className="talven-chargement" role="alert">
        Les données locales de cet appareil sont inaccessibles. Fermez les autres fenêtres de l&apos;application puis rechargez la page.
      </p>
    );
  }
  if (!etat) return <p className="talven-chargement">{'Chargement de ' + NOM_PRODUIT + '...'}</p>;
  if (effacement) {
    return (
      <>
        <EnteteCourte />
        <EcranDonneesEffacees
          message={effacement}
          onRestauree={(profil) => {
            if (profil) setEtat((e) => e && { ...e, profil });
            setEffacement('');
          }}
          onRepartir={async () => {
            await gardienJournal()?.reancrer('proprietaire', 'base_vide');
            setEffacement('');
          }}
        />
      </>
    );
  }
  if (!etat.compte) {
    return (
      <>
        <EnteteCourte />
        <AssistantProprietaire onCreer={creer} />
      </>
    );
  }
  if (etat.verrouille) {
    return (
      <>
        <EnteteCourte />
        <EcranVerrou comptes={etat.comptes} raison={etat.raison} onOuvrir={(c) => ouvrirSession(c)} />
      </>
    );
  }
  return (
    <EspaceTravail
      coquille={coquille}
      compte={etat.compte}
      profil={etat.profil}
      invitations={etat.invitations}
      partage={partage}
      theme={theme}
      reglages={reglages}
      telephone={telephone}
      appareilCourt={appareilCourt}
      modeCollaborateur={false}
      onBasculerTheme={changerTheme}
      onReglages={changerReglages}
      onProfil={majProfil}
      onComptes={majComptes}
      onInvitations={majInvitations}
      onVerrouiller={() => verrouiller(RAISON_MANUELLE)}
    />
  );
}
