// Account and invitation actions against the local store: each one writes,
// journals and answers with a result record for the screen to show.

import {
  CLE_META_INVITATIONS,
  ajouterJournal,
  ecrireCompte,
  ecrireMeta,
  listerComptes,
  lireMeta,
  maintenantIso,
  nouvelUuid,
  sauverProfilOrganisation,
  type ProfilOrganisation,
} from '../records';
import {
  basculerCompte,
  construireCollaborateur,
  construireProprietaire,
  messageCollaborateurCree,
  messageNouvelleInvitation,
  verifierSaisieCollaborateur,
  type Compte,
  type SaisieCollaborateur,
} from './comptes';
import { deriverEmpreinte, genererSel } from './hachage';
import {
  ajouterInvitation,
  creerInvitation,
  lireListeInvitations,
  validerCodeManuel,
  type Invitation,
} from './invitations';
import { MESSAGE_PIN_INCORRECT, preverifierDeverrouillage } from './verrou';

export async function chargerComptes(): Promise<Compte[]> {
  return listerComptes<Compte>();
}

export async function chargerInvitations(): Promise<Invitation[]> {
  return lireListeInvitations(await lireMeta(CLE_META_INVITATIONS));
}

/** Owner set-up, in the order the journal must see it: account, profile, then the entry. */
export async function creerProprietaire(identifiant: string, pin: string, profil: ProfilOrganisation): Promise<Compte> {
  const sel_hex = genererSel();
  const pin_hash_hex = await deriverEmpreinte(pin, sel_hex);
  const compte = construireProprietaire(identifiant, profil.signataireNom, {
    id: nouvelUuid(),
    sel_hex,
    pin_hash_hex,
    cree_le: maintenantIso(),
  });
  await ecrireCompte(compte);
  await sauverProfilOrganisation(profil, compte.identifiant, 'INITIALISATION', 'appareil_maitre');
  return compte;
}

export type ResultatDeverrouillage = { ok: true; compte: Compte } | { ok: false; message: string; viderPin: boolean };

export async function verifierDeverrouillage(comptes: readonly Compte[], saisie: string, pin: string): Promise<ResultatDeverrouillage> {
  const pre = preverifierDeverrouillage(comptes, saisie, pin);
  if (!pre.ok) return { ...pre, viderPin: false };
  const empreinte = await deriverEmpreinte(pin, pre.compte.sel_hex);
  if (empreinte !== pre.compte.pin_hash_hex) return { ok: false, message: MESSAGE_PIN_INCORRECT, viderPin: true };
  return { ok: true, compte: pre.compte };
}

async function stockerInvitation(liste: readonly Invitation[], invitation: Invitation): Promise<Invitation[]> {
  const suite = ajouterInvitation(liste, invitation);
  await ecrireMeta(CLE_META_INVITATIONS, suite);
  return suite;
}

export type ResultatEquipe =
  | { ok: true; message: string; comptes: Compte[]; invitations?: Invitation[]; invitation?: Invitation }
  | { ok: false; message: string };

export async function creerCollaborateur(
  saisie: SaisieCollaborateur,
  invitations: readonly Invitation[],
  adresseBase: string,
  auteur: string,
): Promise<ResultatEquipe> {
  const refus = verifierSaisieCollaborateur(saisie, await chargerComptes());
  if (refus) return { ok: false, message: refus };
  const sel_hex = genererSel();
  const pin_hash_hex = await deriverEmpreinte(saisie.pin, sel_hex);
  const mot_de_passe_hash_hex = await deriverEmpreinte(saisie.motDePasse, sel_hex);
  const compte = construireCollaborateur(saisie, {
    id: nouvelUuid(),
    sel_hex,
    pin_hash_hex,
    mot_de_passe_hash_hex,
    cree_le: maintenantIso(),
  });
  await ecrireCompte(compte);
  const invitation = creerInvitation(compte, compte.telephone_whatsapp ?? '', adresseBase, Date.now());
  const suite = await stockerInvitation(invitations, invitation);
  await ajouterJournal(auteur, 'AJOUT_COLLABORATEUR', compte.identifiant, String(compte.role));
  return { ok: true, message: messageCollaborateurCree(invitation.code), comptes: await chargerComptes(), invitations: suite, invitation };
}

export async function inviterCompte(compte: Compte, invitations: readonly Invitation[], adresseBase: string): Promise<ResultatEquipe> {
  const invitation = creerInvitation(compte, compte.telephone_whatsapp ?? '', adresseBase, Date.now());
  const suite = await stockerInvitation(invitations, invitation);
  return {
    ok: true,
    message: messageNouvelleInvitation(compte.nom_complet, invitation.code),
    comptes: await chargerComptes(),
    invitations: suite,
    invitation,
  };
}

export async function basculerAcces(compte: Compte, auteur: string): Promise<ResultatEquipe | null> {
  const bascule = basculerCompte(compte);
  if (!bascule) return null;
  await ecrireCompte(bascule.compte);
  await ajouterJournal(auteur, bascule.action, compte.identifiant, String(compte.role));
  return { ok: true, message: bascule.message, comptes: await chargerComptes() };
}

export async function validerInvitationManuelle(invitations: readonly Invitation[], code: string): Promise<ResultatEquipe> {
  const r = validerCodeManuel(invitations, code, Date.now());
  if (!r.ok) return r;
  await ecrireMeta(CLE_META_INVITATIONS, r.liste);
  await ajouterJournal(r.invitation.identifiant, 'INVITATION_VALIDEE', r.invitation.code, '15min_ok');
  return { ok: true, message: r.message, comptes: await chargerComptes(), invitations: r.liste };
}
