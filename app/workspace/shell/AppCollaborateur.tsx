import { useCallback, useEffect, useMemo, useState } from 'react';

import { FENETRE_INACTIVITE_COLLABORATEUR_MS, type Compte } from '../../access';
import { useSurveillanceInactivite, type RegleInactivite } from '../../access/ecrans';
import { ClientCollaborateur, MESSAGES_CLIENT, type ComptePublic, type Detection, type ReponseJson } from '../../lan';
import { BanniereCollaborateur, EcranRejoindreEquipe, useEtatClient, useSynchronisationPeriodique } from '../../lan/ecrans';
import { NOM_PRODUIT, PROFIL_PAR_DEFAUT, fusionnerProfil } from '../../records';
import { useDispositionTelephone } from '../../ui';
import { EnteteCourte } from './EnteteCourte';
import { EspaceTravail } from './EspaceTravail';
import { useAffichage } from './useAffichage';
import { useCoquille } from './useCoquille';

const PROFIL_DEFAUT = fusionnerProfil(PROFIL_PAR_DEFAUT);

/** A collaborator's browser: five minutes idle or hidden end the LAN session. */
const REGLE_COLLABORATEUR: RegleInactivite = {
  fenetreMs: FENETRE_INACTIVITE_COLLABORATEUR_MS,
  arrierePlanExpire: (depuis, maintenant) => depuis !== undefined && maintenant - depuis >= FENETRE_INACTIVITE_COLLABORATEUR_MS,
  raisonInactivite: MESSAGES_CLIENT.inactivite,
  raisonArrierePlan: MESSAGES_CLIENT.arrierePlan,
};

/** The server's public account, in the shape the workspace reads (it never holds digests here). */
function compteDeSession(c: ComptePublic): Compte {
  return {
    nom_affiche: '',
    sel_hex: '',
    pin_hash_hex: '',
    cree_le: '',
    actif: true,
    ...c,
    nom_complet: String(c.nom_complet || c.identifiant),
  } as Compte;
}

/**
 * A collaborator's page, loaded from the owner's LAN server: the join screen
 * while no account is signed in, else the workspace over the owner's
 * snapshot, with the LAN banner, the 4 s synchronisation and the lock as a
 * LAN logout.
 */
export function AppCollaborateur({ detection }: { detection: Detection }) {
  const client = useMemo(() => new ClientCollaborateur(), []);
  const [pret, setPret] = useState(false);
  const etat = useEtatClient(client);
  const telephone = useDispositionTelephone();

  useEffect(() => {
    let vivant = true;
    void client.reprendre().finally(() => vivant && setPret(true));
    return () => {
      vivant = false;
    };
  }, [client]);

  const compte = useMemo(() => (etat.compte ? compteDeSession(etat.compte) : null), [etat.compte]);
  const enSession = compte !== null && etat.jeton !== '';
  const lan = useMemo(() => ({ tables: etat.tables, onMutationExterne: client.onMutationExterne }), [etat.tables, client]);
  const coquille = useCoquille(compte, true, enSession, lan);
  const { accueilApresDeverrouillage, fermerTiroirs, effacerHistorique } = coquille.nav;
  const { theme, reglages, changerTheme, changerReglages } = useAffichage(compte?.id ?? null, telephone);

  const deconnecter = useCallback(
    (raison: string) => {
      fermerTiroirs();
      client.deconnecter(raison);
    },
    [client, fermerTiroirs],
  );

  useSynchronisationPeriodique(client, enSession);
  useSurveillanceInactivite(enSession, etat.jeton, deconnecter, REGLE_COLLABORATEUR);

  // Leaving the workspace (logout, revocation, expiry): the next session starts from a clean history.
  useEffect(() => {
    if (!enSession) effacerHistorique();
  }, [enSession, effacerHistorique]);

  const connecte = useCallback(
    (reponse: ReponseJson) => {
      accueilApresDeverrouillage();
      void client.ouvrirSession(reponse);
    },
    [client, accueilApresDeverrouillage],
  );

  if (!pret) return <p className="talven-chargement">{'Chargement de ' + NOM_PRODUIT + '...'}</p>;
  if (!compte || !enSession) {
    return (
      <>
        <EnteteCourte />
        <EcranRejoindreEquipe
          key={etat.erreur}
          structureNom={detection.structure_nom}
          inviteParam={detection.inviteParam}
          message={etat.erreur}
          onConnecte={connecte}
        />
      </>
    );
  }
  return (
    <EspaceTravail
      coquille={coquille}
      compte={compte}
      profil={etat.structure ?? PROFIL_DEFAUT}
      invitations={[]}
      lan={{ ...lan, enLigne: etat.enLigne }}
      theme={theme}
      reglages={reglages}
      telephone={telephone}
      appareilCourt=""
      modeCollaborateur
      onBasculerTheme={changerTheme}
      onReglages={changerReglages}
      onProfil={() => undefined}
      onComptes={() => undefined}
      onInvitations={() => undefined}
      onVerrouiller={() => deconnecter(MESSAGES_CLIENT.deconnecte)}
      clientConflits={client}
      banniere={
        <BanniereCollaborateur
          enLigne={etat.enLigne}
          nom={compte.nom_complet}
          role={String(compte.role)}
          enAttente={etat.file.length}
          onSynchroniser={() => void client.synchroniser()}
          onDeconnexion={() => deconnecter(MESSAGES_CLIENT.deconnecte)}
        />
      }
    />
  );
}
