// LAN sharing: public face (logic only; no React).
export { completerEnveloppe, ecrivainCollaborateur } from './ecrivainCollaborateur';
export type { ChangementExterne, OnMutationExterne, ReponseMutationExterne } from './ecrivainCollaborateur';
export { construireSnapshot, invitationsPourSnapshot, partiesTouchees, SnapshotEnCache, type PartieSnapshot, type SourcesSnapshot } from './snapshot';
export { appliquerChangements, UTILISATEUR_COLLAB_PAR_DEFAUT, type ResultatFusion, type Tirage } from './fusion';
export {
  ajouterConflits,
  conflitsEnAttente,
  enteteConflit,
  lignesConflit,
  resoudreConflit,
  retirerConflit,
  surConflits,
  titreConflits,
  versionDe,
  viderConflits,
  CHAMPS_HORS_COMPARAISON,
  type ChoixConflit,
  type ClientConflitWifi,
  type Conflit,
  type LigneConflit,
  type ResultatResolution,
} from './conflits';
export { PartageWifi, libelleSession, MESSAGES_PARTAGE, PERIODE_TIRAGE_MS, type RappelsPartage, type ResultatPartage } from './partage';
export { adresseImageQr, encoderQr, svgQr, versionPourLongueur, CAPACITES_L, type SymboleQr } from '../records';
export { ClientCollaborateur, PERIODE_SYNCHRO_MS, type ComptePublic, type EtatClient } from './client/client';
export {
  connecterCollaborateur,
  deconnecterCollaborateur,
  detecterModeCollaborateur,
  envoyerMutation,
  environnementNavigateur,
  lireSel,
  lireSnapshot,
  rejoindreEquipe,
  type Detection,
  type EnvironnementDetection,
  type ReponseJson,
  type ResultatMutation,
} from './client/http';
export { MESSAGES_CLIENT, libelleAppareilCollaborateur } from './client/messages';
export { ACCES_INITIAL, seConnecter, validerInvitation, type EtatAcces, type SaisieConnexion } from './client/rejoindre';
export { lireFile, type RequeteMutation } from './client/stockage';
export { compterTables, superposerFile, type TablesSnapshot } from './client/tables';
