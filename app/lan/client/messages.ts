// Every French text of a collaborator's LAN client, spelled once.

export const MESSAGES_CLIENT = {
  // Reads and changes
  reseauInaccessible: 'Réseau Wi-Fi temporairement inaccessible.',
  snapshotRevoque: 'Session expirée ou révoquée par le Propriétaire.',
  rafraichissementRevoque: 'Votre session a été révoquée ou a expiré.',
  mutationRevoquee: 'Session révoquée ou expirée.',
  mutationRevoqueeProprietaire: 'Session révoquée ou expirée par le Propriétaire.',
  refusRole: 'Action refusée pour votre rôle.',
  conflitVersion: 'Conflit de version.',
  horsLigneEnvoi: 'Hors ligne : opération mise en attente de synchronisation.',
  horsLigneBrouillon: 'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.',
  conflitDetecte: 'Conflit de version détecté (HTTP 409) : choisissez la version à conserver.',
  refusMaitre: "Action refusée par l'appareil maître.",
  sessionInactive: 'Session Wi-Fi non active.',

  // Ends of a session
  deconnecte: "Vous avez été déconnecté de l'équipe.",
  inactivite: "Session Wi-Fi expirée après 5 minutes d'inactivité.",
  arrierePlan: "Session Wi-Fi fermée après 5 minutes d'inactivité.",

  // Banner
  enLigne: 'Connecté au Wi-Fi équipe',
  horsLigne: 'Hors ligne (brouillons locaux actifs)',

  // Join screen
  reseauLocalEquipe: "Réseau Wi-Fi local de l'équipe",
  codeInvalide: "Saisissez le code d'invitation à 6 chiffres fourni par le Propriétaire.",
  codeRefuse: "Code d'invitation refusé par l'appareil maître.",
  maitreInjoignable: "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local.",
  identifiantVide: 'Saisissez votre identifiant collaborateur.',
  pinInvalide: 'Saisissez votre code PIN à 6 chiffres.',
  compteIntrouvable: "Compte collaborateur introuvable sur l'appareil maître.",
  premierAccesDetecte:
    'Premier accès détecté : définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.',
  motDePasseVide: 'Saisissez votre mot de passe.',
  nouveauMdpCourt: 'Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.',
  confirmationMdp: 'La confirmation du nouveau mot de passe ne correspond pas.',
  mdpIdentique: 'Choisissez un mot de passe différent du mot de passe initial.',
  nouveauPinInvalide: 'Votre nouveau PIN personnel doit comporter exactement 6 chiffres.',
  confirmationPin: 'La confirmation du nouveau PIN ne correspond pas.',
  pinIdentique: 'Choisissez un PIN personnel différent du PIN initial.',
  connexionRefusee: "Connexion refusée par l'appareil maître.",
  erreurCommunication: "Erreur de communication avec l'appareil maître sur le Wi-Fi local.",
  invitationValidee: (nom: string, premierAcces: boolean) =>
    'Invitation validée pour ' +
    nom +
    (premierAcces
      ? '. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.'
      : '. Saisissez vos identifiants.'),
} as const;

/** Sent with the join and the login so that the owner can tell devices apart; first match wins. */
export function libelleAppareilCollaborateur(agent: string = typeof navigator === 'undefined' ? '' : navigator.userAgent): string {
  if (/android/i.test(agent)) return 'Téléphone / Tablette Android';
  if (/iPhone|iPad|iOS/.test(agent)) return 'iPhone / iPad';
  if (agent.includes('Windows')) return 'Ordinateur Windows';
  if (agent.includes('Mac')) return 'Ordinateur Mac';
  return 'Navigateur collaborateur';
}
