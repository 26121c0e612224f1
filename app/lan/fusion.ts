// Collaborators' changes pulled from the LAN server, written into the owner's
// store through the one write door. The pulled batch is stored before anything
// is applied and each entry leaves it once applied: the server has already
// forgotten them, and a phone was told they were accepted, so a failed save or
// a closed window must not lose them. The server may hand a batch over again
// after its own restart: the last applied `op_uuid`s are kept beside the
// batch, so an old change never comes back over a newer one.
//
// The batch is written once when pulled and once when done (or when a save
// fails); between the two, only a small position row follows each applied
// entry. Rewriting the whole remaining batch after every entry made a long
// backlog quadratic, and woke every listener of the meta table each time.
import type { Compte, Invitation } from '../access';
import { lireListeInvitations } from '../access';
import {
  CLE_META_INVITATIONS,
  CLE_META_LAN_TIRAGE,
  CLE_META_LAN_TIRAGE_POSITION,
  ecrireCompte,
  ecrireMeta,
  ecrireMetaInterne,
  estObjet,
  enregistrerFiche,
  lireMeta,
  moduleParTable,
  nouvelUuid,
  supprimerFiches,
  type ValeursFiche,
} from '../records';

export const UTILISATEUR_COLLAB_PAR_DEFAUT = 'collab_wifi';

export interface Tirage {
  mutations?: unknown;
  comptes_maj?: unknown;
  invitations_maj?: unknown;
}

export interface ResultatFusion {
  /** At least one mutation was written. */
  applique: boolean;
  /** The accounts written from `comptes_maj`, when it was a non-empty list. */
  comptes?: Compte[];
  /** The new invitation list, when `invitations_maj` was a list. */
  invitations?: Invitation[];
}

type Mutation = Record<string, unknown>;


function utilisateurDe(m: Mutation): string {
  const u = m.utilisateur;
  return typeof u === 'string' && u !== '' ? u : UTILISATEUR_COLLAB_PAR_DEFAUT;
}

/** True when written; false when the entry is not one the owner's store can take. */
async function appliquerMutation(m: Mutation): Promise<boolean> {
  const table = typeof m.table === 'string' ? m.table : '';
  // Only module tables: a phone cannot reach the accounts or the journal this way.
  if (!moduleParTable(table)) return false;
  if (m.type === 'upsert' && estObjet(m.record)) {
    await enregistrerFiche(table, m.record as ValeursFiche, utilisateurDe(m), false);
    return true;
  }
  if (m.type === 'delete' && m.id !== undefined && m.id !== null && String(m.id) !== '') {
    await supprimerFiches(table, [String(m.id)], utilisateurDe(m));
    return true;
  }
  return false;
}

/** The server's queue names it on the entry; the record carries the same one. */
function opDe(m: Mutation): string {
  if (typeof m.op_uuid === 'string') return m.op_uuid;
  const r = estObjet(m.record) ? m.record.op_uuid : undefined;
  return typeof r === 'string' ? r : '';
}

/** As many as the server remembers. */
export const OPS_APPLIQUEES_MAX = 1000;

interface Lot {
  en_attente: Mutation[];
  appliquees: string[];
  /** Names this writing of the batch, so that a position row from an older one is not misread. */
  serie?: string;
}

interface Position {
  serie: string;
  faites: number;
}

function ajouterAppliquee(appliquees: string[], op: string): string[] {
  return op === '' ? appliquees : [...appliquees, op].slice(-OPS_APPLIQUEES_MAX);
}

/** The stored batch, less the entries its position row says were applied. */
async function lireLot(): Promise<Lot> {
  const v = await lireMeta(CLE_META_LAN_TIRAGE);
  const lot = estObjet(v) ? v : {};
  let en_attente = Array.isArray(lot.en_attente) ? lot.en_attente.filter(estObjet) : [];
  let appliquees = Array.isArray(lot.appliquees) ? lot.appliquees.filter((o): o is string => typeof o === 'string') : [];
  const p = await lireMeta<Partial<Position>>(CLE_META_LAN_TIRAGE_POSITION);
  if (typeof lot.serie === 'string' && estObjet(p) && p.serie === lot.serie && typeof p.faites === 'number' && p.faites > 0) {
    for (const m of en_attente.slice(0, p.faites)) appliquees = ajouterAppliquee(appliquees, opDe(m));
    en_attente = en_attente.slice(p.faites);
  }
  return { en_attente, appliquees };
}

const ecrireLot = (lot: Lot) => ecrireMetaInterne(CLE_META_LAN_TIRAGE, lot);

/**
 * Applies one pull: first what an earlier cycle left, then the new
 * mutations in order, then `comptes_maj` and `invitations_maj`. A save that
 * fails stops the loop and the entries not applied stay stored for the next
 * cycle; the error is passed on to the caller.
 */
export async function appliquerChangements(tirage: Tirage): Promise<ResultatFusion> {
  const nouvelles = Array.isArray(tirage.mutations) ? tirage.mutations.filter(estObjet) : [];
  const stocke = await lireLot();
  const a_faire = [...stocke.en_attente, ...nouvelles];
  let applique = false;
  if (a_faire.length > 0) {
    const serie = nouvelUuid();
    await ecrireLot({ en_attente: a_faire, appliquees: stocke.appliquees, serie });
    // A set for the look-ups and one growing list, trimmed only when written: a long batch copies nothing per entry.
    const vues = new Set(stocke.appliquees);
    const appliquees = [...stocke.appliquees];
    const retenues = () => appliquees.slice(-OPS_APPLIQUEES_MAX);
    let faites = 0;
    try {
      for (const m of a_faire) {
        const op = opDe(m);
        const deja = op !== '' && vues.has(op);
        if (!deja && (await appliquerMutation(m))) applique = true;
        if (!deja && op !== '') {
          vues.add(op);
          appliquees.push(op);
        }
        faites++;
        await ecrireMetaInterne(CLE_META_LAN_TIRAGE_POSITION, { serie, faites } satisfies Position);
      }
    } catch (e) {
      // What is left waits for the next cycle, written whole so that it no longer depends on the position row.
      await ecrireLot({ en_attente: a_faire.slice(faites), appliquees: retenues() });
      throw e;
    }
    await ecrireLot({ en_attente: [], appliquees: retenues() });
  }

  const resultat: ResultatFusion = { applique };
  if (Array.isArray(tirage.comptes_maj) && tirage.comptes_maj.length > 0) {
    const comptes = tirage.comptes_maj.filter((c): c is Compte => estObjet(c) && typeof c.id === 'string' && c.id !== '');
    for (const c of comptes) await ecrireCompte(c);
    resultat.comptes = comptes;
  }
  if (Array.isArray(tirage.invitations_maj)) {
    const invitations = lireListeInvitations(tirage.invitations_maj);
    await ecrireMeta(CLE_META_INVITATIONS, invitations);
    resultat.invitations = invitations;
  }
  return resultat;
}
