// Collaborator invitations: the record, the stored list and the checks.
// Pure functions; time and randomness come from the caller.

import type { Compte } from './comptes';
import { VALIDITE_INVITATION_MS } from './hachage';

export type StatutInvitation = 'active' | 'reservee' | 'consommee' | 'expiree' | 'annulee';

export interface Invitation {
  code: string;
  collaborateur_id: string;
  identifiant: string;
  nom_complet: string;
  telephone_whatsapp: string;
  lien_local: string;
  cree_le: string;
  expire_le: string;
  expire_le_ms: number;
  statut: StatutInvitation;
}

export const INVITATIONS_MAX = 30;

/** A 32-bit value from the secure source, as six digits with leading zeros. */
export function codeDepuisAleatoire(valeur: number): string {
  return String((valeur >>> 0) % 1000000).padStart(6, '0');
}

export function tirerAleatoire32(): number {
  const tampon = new Uint32Array(1);
  crypto.getRandomValues(tampon);
  return tampon[0];
}

export function lienInvitation(adresseBase: string, code: string): string {
  return adresseBase.replace(/\/+$/, '') + '/rejoindre-equipe?invite=' + code;
}

export function creerInvitation(
  compte: Pick<Compte, 'id' | 'identifiant' | 'nom_complet'>,
  telephone: string,
  adresseBase: string,
  maintenantMs: number,
  aleatoire32: () => number = tirerAleatoire32,
): Invitation {
  const code = codeDepuisAleatoire(aleatoire32());
  const expire = maintenantMs + VALIDITE_INVITATION_MS;
  return {
    code,
    collaborateur_id: compte.id,
    identifiant: compte.identifiant,
    nom_complet: compte.nom_complet,
    telephone_whatsapp: telephone,
    lien_local: lienInvitation(adresseBase, code),
    cree_le: new Date(maintenantMs).toISOString(),
    expire_le: new Date(expire).toISOString(),
    expire_le_ms: expire,
    statut: 'active',
  };
}

/** Newest first, never more than 30. */
export function ajouterInvitation(liste: readonly Invitation[], invitation: Invitation): Invitation[] {
  return [invitation, ...liste].slice(0, INVITATIONS_MAX);
}

/** Accepts only what a stored list can be: an array of objects. */
export function lireListeInvitations(valeur: unknown): Invitation[] {
  return Array.isArray(valeur) ? valeur.filter((v): v is Invitation => !!v && typeof v === 'object') : [];
}

function expirationMs(inv: Invitation): number {
  const depuisTexte = Date.parse(inv.expire_le);
  return Number.isFinite(depuisTexte) ? depuisTexte : Number(inv.expire_le_ms);
}

export type VerdictInvitation = { ok: true } | { ok: false; message: string };

export function verifierInvitation(inv: Invitation, codeSaisi: string, instantMs: number): VerdictInvitation {
  if (inv.statut === 'annulee') return { ok: false, message: 'Cette invitation a été annulée.' };
  if (inv.statut === 'consommee') return { ok: false, message: 'Cette invitation a déjà été utilisée.' };
  // Still valid at the expiry millisecond itself.
  if (!(instantMs <= expirationMs(inv))) {
    return { ok: false, message: 'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.' };
  }
  if (inv.code !== codeSaisi.trim()) return { ok: false, message: "Code d'invitation incorrect." };
  return { ok: true };
}

export type ResultatValidationManuelle =
  | { ok: true; message: string; liste: Invitation[]; invitation: Invitation }
  | { ok: false; message: string };

/** The owner's manual check of a typed code against the stored list. */
export function validerCodeManuel(
  liste: readonly Invitation[],
  codeSaisi: string,
  instantMs: number,
): ResultatValidationManuelle {
  const code = codeSaisi.trim();
  if (!/^\d{6}$/.test(code)) return { ok: false, message: "Saisissez le code d'invitation à 6 chiffres." };
  const invitation = liste.find((i) => i.code === code);
  if (!invitation) {
    return { ok: false, message: 'Aucun code d\'invitation correspondant trouvé sur cet appareil maître.' };
  }
  const verdict = verifierInvitation(invitation, code, instantMs);
  if (!verdict.ok) return { ok: false, message: verdict.message || 'Code refusé.' };
  return {
    ok: true,
    invitation,
    liste: liste.map((i) => (i.code === code ? { ...i, statut: 'consommee' as const } : i)),
    message:
      'Invitation ' +
      code +
      ' vérifiée et validée pour ' +
      invitation.nom_complet +
      ' (' +
      invitation.identifiant +
      '). Ce collaborateur peut se connecter.',
  };
}

export function heureFrancaise(iso: string): string {
  return new Date(iso).toLocaleTimeString('fr-FR', { hour: '2-digit', minute: '2-digit' });
}

export function messageInvitation(
  inv: Invitation,
  nomWifi: string,
  nomProprietaire: string,
  nomProduit: string,
  heure: (iso: string) => string = heureFrancaise,
): string {
  const reseau = nomWifi.trim() ? nomWifi : "le réseau Wi-Fi de l'équipe";
  return [
    "*TALVEN | Invitation à rejoindre l'équipe*",
    '',
    'Bonjour *' + inv.nom_complet + '*,',
    '',
    'Votre accès collaborateur à *' + nomProduit + '* est prêt.',
    '',
    "*1. Rejoignez le Wi-Fi de l'équipe*",
    'Connectez votre appareil à ' + reseau + ". L'appareil maître doit être allumé et le partage local actif.",
    '',
    '*2. Ouvrez votre invitation*',
    inv.lien_local,
    "Code d'invitation : *" + inv.code + '*',
    "Valable jusqu'à *" + heure(inv.expire_le) + '*, soit 15 minutes après sa génération.',
    '',
    '*3. Connectez-vous à votre compte*',
    "Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *" +
      inv.identifiant +
      '*, votre mot de passe et votre PIN personnel à six chiffres.',
    '',
    'Si votre invitation a expiré, demandez-en une nouvelle à ' + nomProprietaire + '.',
  ].join('\n');
}
