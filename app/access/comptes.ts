// Account records and the Équipe screen's account rules, without storage.

import type { Role } from './roles';

export interface Compte {
  id: string;
  identifiant: string;
  nom_affiche: string;
  nom_complet: string;
  role: Role | string;
  sel_hex: string;
  pin_hash_hex: string;
  mot_de_passe_hash_hex?: string;
  actif: boolean;
  premier_acces?: boolean;
  telephone_whatsapp?: string;
  cree_le: string;
}

export interface SaisieCollaborateur {
  nomComplet: string;
  identifiant: string;
  motDePasse: string;
  pin: string;
  role: Role;
  telephone: string;
}

export const MESSAGE_COLLAB_INCOMPLET =
  "Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.";
export const MESSAGE_IDENTIFIANT_EXISTANT = 'Cet identifiant existe déjà sur cet appareil.';

/** Keeps only digits, at most six, as typed in every PIN field. */
export function filtrerPin(texte: string): string {
  return texte.replace(/\D/g, '').slice(0, 6);
}

export function estPinValide(pin: string): boolean {
  return /^\d{6}$/.test(pin);
}

export function normaliserIdentifiant(texte: string): string {
  return texte.trim().toLowerCase();
}

export function trouverCompte(comptes: readonly Compte[], saisie: string): Compte | undefined {
  const cible = normaliserIdentifiant(saisie);
  return comptes.find((c) => String(c.identifiant ?? '').toLowerCase() === cible);
}

/** First failing rule's message, or null when the collaborator may be created. */
export function verifierSaisieCollaborateur(saisie: SaisieCollaborateur, comptes: readonly Compte[]): string | null {
  // The password counts as typed: blanks are part of it.
  if (!saisie.nomComplet.trim() || !saisie.identifiant.trim() || saisie.motDePasse.length < 6 || !estPinValide(saisie.pin)) {
    return MESSAGE_COLLAB_INCOMPLET;
  }
  if (trouverCompte(comptes, saisie.identifiant)) return MESSAGE_IDENTIFIANT_EXISTANT;
  return null;
}

export function construireCollaborateur(
  saisie: SaisieCollaborateur,
  empreintes: { id: string; sel_hex: string; pin_hash_hex: string; mot_de_passe_hash_hex: string; cree_le: string },
): Compte {
  const identifiant = normaliserIdentifiant(saisie.identifiant);
  return {
    id: empreintes.id,
    identifiant,
    nom_affiche: identifiant,
    nom_complet: saisie.nomComplet.trim(),
    role: saisie.role,
    sel_hex: empreintes.sel_hex,
    pin_hash_hex: empreintes.pin_hash_hex,
    mot_de_passe_hash_hex: empreintes.mot_de_passe_hash_hex,
    actif: true,
    premier_acces: true,
    telephone_whatsapp: saisie.telephone.trim(),
    cree_le: empreintes.cree_le,
  };
}

export function construireProprietaire(
  identifiant: string,
  signataireNom: string,
  empreintes: { id: string; sel_hex: string; pin_hash_hex: string; cree_le: string },
): Compte {
  const ident = identifiant.trim();
  return {
    id: empreintes.id,
    identifiant: ident,
    nom_affiche: ident,
    nom_complet: signataireNom.trim() || ident,
    role: 'proprietaire',
    sel_hex: empreintes.sel_hex,
    pin_hash_hex: empreintes.pin_hash_hex,
    actif: true,
    cree_le: empreintes.cree_le,
  };
}

export type Bascule = { compte: Compte; action: 'REVOCATION_COLLAB' | 'REACTIVATION_COLLAB'; message: string };

/** Revoke or reactivate a collaborator; the owner is never toggled (null). */
export function basculerCompte(compte: Compte): Bascule | null {
  if (compte.role === 'proprietaire') return null;
  const actif = !compte.actif;
  return {
    compte: { ...compte, actif },
    action: actif ? 'REACTIVATION_COLLAB' : 'REVOCATION_COLLAB',
    message: actif
      ? 'Compte ' + compte.identifiant + ' réactivé.'
      : 'Accès de ' + compte.identifiant + ' révoqué immédiatement.',
  };
}

export function messageCollaborateurCree(code: string): string {
  return 'Collaborateur créé (premier accès protégé). Invitation ' + code + ' valable 15 minutes prête.';
}

export function messageNouvelleInvitation(nomComplet: string, code: string): string {
  return 'Nouvelle invitation 15 minutes générée pour ' + nomComplet + ' : code ' + code + '.';
}
