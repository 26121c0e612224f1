// Host bridges: public face. The only code that knows whether a desktop host,
// an Android shell or a plain browser is underneath.
export { estNatif, pontAndroid, pontHote, texteErreur, type PluginAndroid, type PontHote } from './pont';
export { octetsEnBase64, texteEnBase64, base64EnOctets } from './base64';
export {
  enregistrerFichier,
  enregistrerFichierEnMorceaux,
  enregistrerOctets,
  nomDossierApplication,
  DELAI_LIBERATION_ADRESSE_MS,
  type ResultatEnregistrement,
} from './fichiers';
export { annoncerPapierImpression } from './impression';
export { lienWhatsApp, ouvrirWhatsApp, MESSAGE_WHATSAPP_OUVERT, type DestinataireParDefaut } from './liens';
export {
  calculerLibelleAppareil,
  empreinteAppareil,
  libelleCourtAppareil,
  lireSourceAppareil,
  type LibelleAppareil,
} from './appareil';
export {
  arreterServeurWifi,
  demarrerServeurWifi,
  etatServeurWifi,
  majSnapshotWifi,
  revoquerSessionWifi,
  statutWifiParDefaut,
  tirerMutationsWifi,
  attendreMutationsWifi,
  PORT_WIFI_DEFAUT,
  type ResultatHote,
  type ResultatPublication,
  type ResultatTirage,
  type SessionWifi,
  type StatutServeurWifi,
} from './lan';
export { gardienJournal, gardienJournalSur } from './ancre';
export {
  choisirDossierSauvegardeAuto,
  dossierSauvegardeAuto,
  ecrireSauvegardeAuto,
  sauvegardeAutoPossible,
  tournerSauvegardesAuto,
  MESSAGE_PHRASE_CHANGEE,
  type DossierSauvegardeAuto,
} from './sauvegardeAuto';
