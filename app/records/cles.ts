// Every storage key in use, so that no other code spells them.
import { IDENTIFIANT_PAQUET } from './produit';

/** "talven_" + the package identifier with every non-alphanumeric character as "_". */
export const NOM_BASE = 'talven_' + IDENTIFIANT_PAQUET.replace(/[^A-Za-z0-9]/g, '_');

export const TABLE_COMPTES = 'comptes';
export const TABLE_PARAMETRES = 'parametres';
export const TABLE_JOURNAL = 'journal';
export const TABLE_META = 'meta';
export const TABLE_FORMATION = 'formation';

// Keys of the `parametres` and `meta` tables.
export const CLE_PARAMETRE_STRUCTURE = 'structure';
export const CLE_META_TOMBSTONES = 'tombstones_sync';
export const CLE_META_INVITATIONS = 'invitations_equipe';
/** Collaborators' changes pulled from the LAN server and not yet applied. */
export const CLE_META_LAN_TIRAGE = 'lan_mutations_tirees';
/** How far the stored pulled batch has been applied: its series and the number of entries done. */
export const CLE_META_LAN_TIRAGE_POSITION = 'lan_mutations_tirees_position';
/** This store's own random identifier, named by the journal's anchor outside the store. */
export const CLE_META_IDENTIFIANT_BASE = 'identifiant_base';
/**
 * Automatic backups: whether they are on, how many to keep and the key derived
 * from the pass-phrase with its salt (the phrase itself is never kept). Stays on
 * this PC: no backup, snapshot or package carries the meta table.
 */
export const CLE_META_SAUVEGARDE_AUTO = 'sauvegarde_auto';
/** When the last backup (manual or automatic) was written, and the last automatic one's failure. */
export const CLE_META_DERNIERE_SAUVEGARDE = 'derniere_sauvegarde';
/** Record counts per module table, kept with the records (never exported). */
export const CLE_META_COMPTES = 'comptes_fiches';

// Local storage.
export const CLE_LOCALE_DEVICE_ID = 'talven-device-id';
export const CLE_LOCALE_DOC_ORIENTATION = 'talven-doc-orientation-v1';
export const CLE_LOCALE_TABLE_ALIGN = 'talven-table-align-v1';
export const CLE_LOCALE_THEME = 'talven-theme';
export const CLE_LOCALE_FORM_AFFICHAGE = 'talven-form-affichage';
export const CLE_LOCALE_FORM_AFFICHAGE_ANDROID = 'talven-form-affichage-android';
export const CLE_LOCALE_ASSISTANT_DRAFT = 'talven-assistant-draft-v1';
export const CLE_LOCALE_WIFI_OFFLINE_QUEUE = 'talven-wifi-offline-queue';
/** Receipt ticket width and device label size for the counter's printers. */
export const CLE_LOCALE_COMPTOIR = 'talven-comptoir-v1';

// Session storage.
export const CLE_SESSION_UID = 'talven-session-uid';
export const CLE_SESSION_WIFI_TOKEN = 'talven-wifi-secondary-token';

/** "talven-theme", or per account "talven-theme-" + account id. */
export function cleTheme(idCompte?: string): string {
  return idCompte ? `${CLE_LOCALE_THEME}-${idCompte}` : CLE_LOCALE_THEME;
}

/** Form display preferences: computers or phones, global or per account. */
export function cleFormAffichage(telephone: boolean, idCompte?: string): string {
  const base = telephone ? CLE_LOCALE_FORM_AFFICHAGE_ANDROID : CLE_LOCALE_FORM_AFFICHAGE;
  return idCompte ? `${base}-${idCompte}` : base;
}

/** Unsaved new record of a module: "-op" normally, "-form" in training mode. */
export function cleBrouillon(moduleId: string, modeFormation: boolean): string {
  return `talven-draft-${moduleId}${modeFormation ? '-form' : '-op'}`;
}
