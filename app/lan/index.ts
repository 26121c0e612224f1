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
export { adresseImageQr, encoderQr, svgQr, versionPourLongueur, CAPACITES_L, type SymboleQr } from './qr';
