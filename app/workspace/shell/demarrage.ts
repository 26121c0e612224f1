// Start-up sequence of the owner's page: accounts and session, profile,
// invitations. Collaborator pages take another path (not built here yet).

import {
  CLE_PARAMETRE_STRUCTURE,
  CLE_SESSION_UID,
  PROFIL_PAR_DEFAUT,
  fusionnerProfil,
  lireParametre,
  type ProfilOrganisation,
} from '../../records';
import {
  RAISON_DEMARRAGE,
  chargerComptes,
  chargerInvitations,
  compteDeSession,
  type Compte,
  type Invitation,
} from '../../access';

export interface EtatDemarrage {
  comptes: Compte[];
  compte: Compte | null;
  verrouille: boolean;
  raison: string;
  profil: ProfilOrganisation;
  invitations: Invitation[];
}

export function lireSession(): string | null {
  try {
    return sessionStorage.getItem(CLE_SESSION_UID);
  } catch {
    return null;
  }
}

export function ecrireSession(id: string | null): void {
  try {
    if (id) sessionStorage.setItem(CLE_SESSION_UID, id);
    else sessionStorage.removeItem(CLE_SESSION_UID);
  } catch {
    /* a refused session storage only means the next reload asks for the PIN */
  }
}

export async function demarrer(): Promise<EtatDemarrage> {
  const comptes = await chargerComptes();
  let compte: Compte | null = null;
  let verrouille = false;
  let raison = '';
  if (comptes.length > 0) {
    const ouvert = compteDeSession(comptes, lireSession());
    if (ouvert) compte = ouvert;
    else {
      compte = comptes[0];
      verrouille = true;
      raison = RAISON_DEMARRAGE;
    }
  }
  let profil: ProfilOrganisation = fusionnerProfil(PROFIL_PAR_DEFAUT);
  try {
    const stocke = await lireParametre(CLE_PARAMETRE_STRUCTURE);
    if (stocke !== undefined) profil = fusionnerProfil(stocke);
  } catch {
    /* an unreadable profile leaves the defaults in place */
  }
  let invitations: Invitation[] = [];
  try {
    invitations = await chargerInvitations();
  } catch {
    invitations = [];
  }
  return { comptes, compte, verrouille, raison, profil, invitations };
}
