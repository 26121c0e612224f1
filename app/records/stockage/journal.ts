// Hash-chained audit journal. Order: horodatage, then id — the order of the
// horodatage index, used to find the predecessor; the check rebuilds the same
// order in memory from a read of every entry.
import {
  HASH_INITIAL,
  parcourirChaine,
  texteChaine,
  type EntreeJournal,
  type Maillon,
  type ResultatVerification,
} from '../chaineJournal';
import { TABLE_JOURNAL } from '../cles';
import { empreinteSha256 } from '../empreinte';
import { maintenantIso, nouvelUuid } from '../ids';
import { base, signalerApresValidation, table } from './base';
import { annoncerApresValidation } from './teteJournal';
import { NB_PLAGES, empreintesEnLot, lireMaillons } from './lectureJournal';

export { HASH_INITIAL, texteChaine, type EntreeJournal, type ResultatVerification } from '../chaineJournal';

const texte = (v: unknown) => (v === undefined || v === null ? '' : String(v));

/** Never at or before the predecessor's time, so that an untouched chain always verifies. */
function horodatageApres(precedent: string | undefined): string {
  const maintenant = maintenantIso();
  if (!precedent || maintenant > precedent) return maintenant;
  const ms = Date.parse(precedent);
  return Number.isFinite(ms) ? new Date(ms + 1).toISOString() : maintenant;
}

export interface NouvelleEntree {
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
}

/**
 * Appends entries in the order given, each chained to the one before. Inside
 * the save or group delete it joins their transaction; everything awaited here
 * is Dexie's own, so that transaction stays alive. The predecessor is read
 * once: the lot's own entries chain in memory.
 */
export async function ajouterEntreesJournal(nouvelles: readonly NouvelleEntree[]): Promise<EntreeJournal[]> {
  if (nouvelles.length === 0) return [];
  const ajoutees = await base().transaction('rw', TABLE_JOURNAL, async () => {
    const journal = table<EntreeJournal>(TABLE_JOURNAL);
    let dernier = await journal.orderBy('horodatage').last();
    const entrees: EntreeJournal[] = [];
    for (const n of nouvelles) {
      const entree: EntreeJournal = {
        id: nouvelUuid(),
        horodatage: horodatageApres(dernier?.horodatage),
        utilisateur: texte(n.utilisateur),
        action: texte(n.action),
        cible: texte(n.cible),
        details: texte(n.details),
        hash_precedent: dernier?.hash_courant ? String(dernier.hash_courant) : HASH_INITIAL,
        hash_courant: '',
      };
      entree.hash_courant = empreinteSha256(texteChaine(entree));
      entrees.push(entree);
      dernier = entree;
    }
    await journal.bulkAdd(entrees);
    annoncerApresValidation();
    return entrees;
  });
  signalerApresValidation([TABLE_JOURNAL]);
  return ajoutees;
}

export async function ajouterJournal(utilisateur: string, action: string, cible: string, details: string): Promise<EntreeJournal> {
  const [entree] = await ajouterEntreesJournal([{ utilisateur, action, cible, details }]);
  return entree;
}

/**
 * Every entry is read, by primary key, whatever its fields hold: an index
 * would skip an entry whose horodatage is missing. Nothing stored is trusted;
 * the whole chain is checked each time.
 */
export async function verifierJournal(): Promise<ResultatVerification> {
  return (await verifierJournalParcouru()).resultat;
}

/** The check and the chain it walked, in journal order: an anchor kept elsewhere is held against it. */
export interface ChaineVerifiee {
  resultat: ResultatVerification;
  /** The digest stored at a 0-based position of the walk. */
  hashA(position: number): string | undefined;
}

export async function verifierJournalParcouru(): Promise<ChaineVerifiee> {
  const db = base();
  if (!db.isOpen()) await db.open();
  const parcourue = (maillons: Maillon[]): ChaineVerifiee => ({
    resultat: parcourirChaine(maillons),
    hashA: (position) => (maillons[position] ? String(maillons[position].hashCourant) : undefined),
  });
  return parcourue(await lireMaillons(db.backendDB(), TABLE_JOURNAL, 0, NB_PLAGES, empreintesEnLot));
}

/** The n entries that come last in journal order, newest first. */
export function lireJournalRecent(n = 80): Promise<EntreeJournal[]> {
  return table<EntreeJournal>(TABLE_JOURNAL).orderBy('horodatage').reverse().limit(n).toArray();
}
