// The join screen's two steps, without the screen: validating an invitation
// code, then logging in (with the first-access personalisation). Every local
// refusal comes before any request and before any digest.
import { connecterCollaborateur, lireSel, rejoindreEquipe, type ReponseJson } from './http';
import { MESSAGES_CLIENT } from './messages';

/** What the join screen knows of the account it is logging into. */
export interface EtatAcces {
  identifiant: string;
  nom: string;
  /** Empty until a join or a salt request brought one; typing another identifier forgets it. */
  sel: string;
  aMotDePasse: boolean;
  premierAcces: boolean;
  /** The validated invitation code, or empty text. */
  code: string;
}

export const ACCES_INITIAL: EtatAcces = { identifiant: '', nom: '', sel: '', aMotDePasse: true, premierAcces: false, code: '' };

export interface SaisieConnexion {
  identifiant: string;
  pin: string;
  motDePasse: string;
  nouveauMotDePasse: string;
  confirmationMotDePasse: string;
  nouveauPin: string;
  confirmationPin: string;
}

export type ResultatInvitation = { ok: true; acces: EtatAcces; info: string } | { ok: false; erreur: string };

const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

export async function validerInvitation(code: string, libelleAppareil: string): Promise<ResultatInvitation> {
  if (!/^\d{6}$/.test(code)) return { ok: false, erreur: MESSAGES_CLIENT.codeInvalide };
  let r: ReponseJson;
  try {
    r = await rejoindreEquipe(code, libelleAppareil);
  } catch {
    return { ok: false, erreur: MESSAGES_CLIENT.maitreInjoignable };
  }
  if (r.ok !== true || !texte(r.identifiant) || !texte(r.sel_hex)) return { ok: false, erreur: texte(r.erreur) || MESSAGES_CLIENT.codeRefuse };
  const nom = texte(r.nom_complet) || texte(r.identifiant);
  const premierAcces = r.premier_acces === true;
  return {
    ok: true,
    acces: { identifiant: texte(r.identifiant), nom, sel: texte(r.sel_hex), aMotDePasse: r.a_mot_de_passe === true, premierAcces, code },
    info: MESSAGES_CLIENT.invitationValidee(nom, premierAcces),
  };
}

/** The first-access checks, in the order the screen reports them. */
export function verifierPersonnalisation(s: SaisieConnexion, acces: EtatAcces): string | null {
  if (s.nouveauMotDePasse.length < 6) return MESSAGES_CLIENT.nouveauMdpCourt;
  if (s.confirmationMotDePasse !== s.nouveauMotDePasse) return MESSAGES_CLIENT.confirmationMdp;
  if (acces.aMotDePasse && s.nouveauMotDePasse === s.motDePasse) return MESSAGES_CLIENT.mdpIdentique;
  if (!/^\d{6}$/.test(s.nouveauPin)) return MESSAGES_CLIENT.nouveauPinInvalide;
  if (s.confirmationPin !== s.nouveauPin) return MESSAGES_CLIENT.confirmationPin;
  if (s.nouveauPin === s.pin) return MESSAGES_CLIENT.pinIdentique;
  return null;
}

export interface ResultatConnexion {
  /** The account state after this attempt (a direct login learns the salt on the way). */
  acces: EtatAcces;
  erreur?: string;
  /** The login answer, with `token` and `compte`, for the shell. */
  reponse?: ReponseJson;
}

export async function seConnecter(s: SaisieConnexion, accesDepart: EtatAcces, libelleAppareil: string): Promise<ResultatConnexion> {
  let acces = accesDepart;
  const identifiant = s.identifiant.trim().toLowerCase();
  if (!identifiant) return { acces, erreur: MESSAGES_CLIENT.identifiantVide };
  if (!/^\d{6}$/.test(s.pin)) return { acces, erreur: MESSAGES_CLIENT.pinInvalide };
  try {
    if (!acces.sel) {
      const r = await lireSel(identifiant);
      if (r.ok !== true || !texte(r.sel_hex)) return { acces, erreur: texte(r.erreur) || MESSAGES_CLIENT.compteIntrouvable };
      acces = { ...acces, sel: texte(r.sel_hex), aMotDePasse: r.a_mot_de_passe === true, premierAcces: r.premier_acces === true };
      if (acces.premierAcces && (!s.nouveauMotDePasse || !s.nouveauPin)) return { acces, erreur: MESSAGES_CLIENT.premierAccesDetecte };
    }
    if (acces.aMotDePasse && !s.motDePasse) return { acces, erreur: MESSAGES_CLIENT.motDePasseVide };
    if (acces.premierAcces) {
      const refus = verifierPersonnalisation(s, acces);
      if (refus) return { acces, erreur: refus };
    }
    const reponse = await connecterCollaborateur({
      identifiant,
      sel: acces.sel,
      pin: s.pin,
      motDePasse: acces.aMotDePasse ? s.motDePasse : '',
      code: acces.code,
      nouveauPin: acces.premierAcces ? s.nouveauPin : '',
      nouveauMotDePasse: acces.premierAcces ? s.nouveauMotDePasse : '',
      libelleAppareil,
    });
    if (reponse.ok !== true || !texte(reponse.token) || !reponse.compte) return { acces, erreur: texte(reponse.erreur) || MESSAGES_CLIENT.connexionRefusee };
    return { acces, reponse };
  } catch {
    return { acces, erreur: MESSAGES_CLIENT.erreurCommunication };
  }
}
