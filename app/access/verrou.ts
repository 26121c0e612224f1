// Lock screen rules and the inactivity watch, apart from the screen.

import { filtrerPin, normaliserIdentifiant, trouverCompte, type Compte } from './comptes';

export const INTERVALLE_VERIFICATION_MS = 15000;

export const RAISON_DEMARRAGE = 'Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.';
export const RAISON_MANUELLE = 'Session verrouillée manuellement.';
export const RAISON_INACTIVITE = "Verrouillage automatique après 15 minutes d'inactivité.";
export const RAISON_ARRIERE_PLAN = 'Verrouillage automatique après 15 minutes en arrière-plan.';
export const RAISON_DEFAUT = 'Session verrouillée — Déverrouillage local par PIN';

export const MESSAGE_PIN_INCORRECT = 'Code PIN incorrect. Veuillez réessayer.';

export function comptesActifs(comptes: readonly Compte[]): Compte[] {
  return comptes.filter((c) => c.actif === true);
}

/** The account field starts on the first active account, else the first account. */
export function identifiantInitial(comptes: readonly Compte[]): string {
  return (comptesActifs(comptes)[0] ?? comptes[0])?.identifiant ?? '';
}

export function statutPin(pin: string, verificationEnCours: boolean): string {
  if (verificationEnCours) return 'Vérification sécurisée…';
  const n = filtrerPin(pin).length;
  if (n === 0) return 'Saisissez vos 6 chiffres';
  if (n < 6) return n + ' / 6 chiffres saisis';
  return 'PIN complet — prêt à déverrouiller';
}

export type Preverification = { ok: true; compte: Compte } | { ok: false; message: string };

/** Every refusal that needs no derivation, in the order the lock screen checks them. */
export function preverifierDeverrouillage(comptes: readonly Compte[], saisie: string, pin: string): Preverification {
  if (!normaliserIdentifiant(saisie)) return { ok: false, message: 'Sélectionnez ou saisissez votre identifiant.' };
  if (!/^\d{6}$/.test(pin)) return { ok: false, message: 'Saisissez votre code PIN personnel à 6 chiffres.' };
  const compte = trouverCompte(comptes, saisie);
  if (!compte) return { ok: false, message: 'Identifiant introuvable sur cet appareil.' };
  if (compte.actif !== true) return { ok: false, message: 'Ce compte a été révoqué par le Propriétaire.' };
  return { ok: true, compte };
}

/** Start-up: an open session survives a reload only for an existing, active account. */
export function compteDeSession(comptes: readonly Compte[], idSession: string | null): Compte | undefined {
  if (!idSession) return undefined;
  return comptes.find((c) => c.id === idSession && c.actif === true);
}

export function inactiviteExpiree(derniereActiviteMs: number, maintenantMs: number, fenetreMs: number): boolean {
  return maintenantMs - derniereActiviteMs >= fenetreMs;
}
