// Backups and sync packages on the store side: reading the module tables out,
// replacing them on a restore, merging a package record by record. These bulk
// writes bypass the save and journal themselves once (a restore) or not at all
// (a package merge).
import { MODULES } from '../catalogue';
import type { FicheModule } from '../catalogue-types';
import { CLE_PARAMETRE_STRUCTURE, TABLE_JOURNAL, TABLE_META, TABLE_PARAMETRES } from '../cles';
import { estObjet } from '../objets';
import { ajouterJournal } from './journal';
import { appliquerTombstones, lireTombstones, type Tombstone } from './tombstones';
import { base, detailTable, signalerApresValidation, table } from './base';
import { EcartComptes } from './comptage';
import { lireLotFiches } from './fiches';

const tablesModules = () => MODULES.map((m) => m.table);

// In WebKit a worker's store requests and their records pass through the
// page's thread: the lots stay small so that each passage is short.
const TRANCHE_RESTAURATION = 250;
const LOT_FUSION = 1000;


/** Records per read while a backup walks the tables (each read's records cross the page's thread in WebKit). */
const LOT_LECTURE_SAUVEGARDE = 500;

/**
 * Every module table in catalogue order, in lots in primary-key order, all in
 * one read transaction so that the backup is one instant of the store. The
 * callbacks are synchronous: awaiting anything else would end the transaction.
 */
export async function parcourirTablesSauvegarde(
  surDebut: (totaux: ReadonlyMap<string, number>) => void,
  surLot: (nomTable: string, lot: readonly FicheModule[], premier: boolean) => void,
): Promise<void> {
  await base().transaction('r', tablesModules(), async () => {
    const totaux = new Map<string, number>();
    for (const nom of tablesModules()) totaux.set(nom, await table(nom).count());
    surDebut(totaux);
    for (const nom of tablesModules()) {
      let apres: unknown = undefined;
      let premier = true;
      for (;;) {
        const lot = await lireLotFiches(nom, apres, LOT_LECTURE_SAUVEGARDE);
        surLot(nom, lot, premier);
        premier = false;
        if (lot.length < LOT_LECTURE_SAUVEGARDE) break;
        apres = lot[lot.length - 1].id;
      }
    }
  });
}

export interface ResultatRestauration {
  tablesRestaurees: number;
  lignesRestaurees: number;
  /** The profile as the backup held it, when it held one. */
  structure?: Record<string, unknown>;
}

/**
 * Replaces the module tables the payload names, then the profile, and journals
 * the restore, all in one transaction: a failure anywhere (a record without an
 * id, a full disk) leaves the store exactly as it was. Accounts, the journal's
 * past, tombstones, invitations and training progress are not touched.
 */
export async function restaurerDonnees(
  payload: unknown,
  utilisateur: string,
  surProgression?: (ecrites: number, total: number) => void,
): Promise<ResultatRestauration> {
  if (!estObjet(payload)) throw new Error("Ce n'est pas une sauvegarde.");
  const touchees = new Set<string>([TABLE_JOURNAL]);
  const resultat = await base().transaction('rw', [...tablesModules(), TABLE_PARAMETRES, TABLE_JOURNAL, TABLE_META], async () => {
    const ecart = new EcartComptes();
    let tablesRestaurees = 0;
    let lignesRestaurees = 0;
    let total = 0;
    for (const nom of tablesModules()) if (Array.isArray(payload[nom])) total += (payload[nom] as unknown[]).length;
    for (const nom of tablesModules()) {
      const fiches = payload[nom];
      if (!Array.isArray(fiches)) continue;
      const cible = table(nom);
      await cible.clear();
      // In slices: each slice's records are cloned on the page's thread, which must keep breathing.
      for (let debut = 0; debut < fiches.length; debut += TRANCHE_RESTAURATION) {
        await cible.bulkAdd(fiches.slice(debut, debut + TRANCHE_RESTAURATION));
        surProgression?.(lignesRestaurees + Math.min(debut + TRANCHE_RESTAURATION, fiches.length), total);
      }
      ecart.poser(nom, fiches as FicheModule[]);
      tablesRestaurees++;
      lignesRestaurees += fiches.length;
      touchees.add(nom);
    }
    await ecart.appliquer();
    const structure = estObjet(payload.structure) ? payload.structure : undefined;
    if (structure) {
      await table(TABLE_PARAMETRES).put({ cle: CLE_PARAMETRE_STRUCTURE, valeur: structure });
      touchees.add(TABLE_PARAMETRES);
    }
    await ajouterJournal(utilisateur, 'RESTAURATION_SAUVEGARDE', 'base_locale', `tables=${tablesRestaurees};lignes=${lignesRestaurees}`);
    return { tablesRestaurees, lignesRestaurees, ...(structure ? { structure } : {}) };
  });
  signalerApresValidation(touchees);
  return resultat;
}

export interface ConflitPaquet {
  table: string;
  id: string;
  local: FicheModule;
  distant: FicheModule;
  source: 'paquet';
}

export interface ResultatFusionPaquet {
  ajoutes: number;
  misAJour: number;
  supprimes: number;
  conflits: ConflitPaquet[];
}

/** Members that change on every write without the record's content changing. */
const HORS_COMPARAISON = new Set(['modifie_le', 'op_uuid']);

function contenuDiffere(a: Record<string, unknown>, b: Record<string, unknown>): boolean {
  for (const cle of new Set([...Object.keys(a), ...Object.keys(b)])) {
    if (HORS_COMPARAISON.has(cle)) continue;
    if (JSON.stringify(a[cle]) !== JSON.stringify(b[cle])) return true;
  }
  return false;
}

const versionDe = (f: Record<string, unknown>) => Number(f.version_enregistrement) || 0;

const idValide = (f: unknown): f is FicheModule =>
  estObjet(f) && (typeof f.id === 'string' ? f.id !== '' : typeof f.id === 'number' && Number.isFinite(f.id));

/**
 * Merges a package held whole: its tombstones first, then each listed table.
 * A package whose lists hold something that is not a record, or whose
 * tombstone list holds something that is not a tombstone, is refused before
 * anything is changed.
 */
export async function fusionnerPaquet(
  paquet: unknown,
  utilisateur: string,
  surProgression?: (faites: number, total: number) => void,
): Promise<ResultatFusionPaquet> {
  if (!estObjet(paquet)) throw new Error("Ce n'est pas un paquet de synchronisation.");
  const tablesPaquet = estObjet(paquet.tables) ? paquet.tables : {};
  const entrantes = MODULES.map((m) => ({ table: m.table, fiches: tablesPaquet[m.table] })).filter(
    (t): t is { table: string; fiches: FicheModule[] } => Array.isArray(t.fiches),
  );
  for (const t of entrantes) if (!t.fiches.every(idValide)) throw new Error(`Fiche sans identifiant dans ${t.table}.`);
  const tombstones = Array.isArray(paquet.tombstones) ? paquet.tombstones : [];
  if (!tombstones.every(estObjet)) throw new Error('Suppression illisible dans le paquet.');
  async function* lots() {
    for (const { table: nom, fiches } of entrantes)
      for (let debut = 0; debut < fiches.length; debut += LOT_FUSION) yield { table: nom, fiches: fiches.slice(debut, debut + LOT_FUSION) };
  }
  const total = entrantes.reduce((n, t) => n + t.fiches.length, 0);
  return fusionnerLotsPaquet(tombstones as Tombstone[], total, lots(), utilisateur, surProgression);
}

/**
 * Merges a package already checked whole, given as its tombstones and its
 * records in lots of one module table each: the tombstones first, then each
 * lot. Added and newer records are written exactly as they come (envelope
 * included, no journal entry); equal versions that disagree come back as
 * conflicts and nothing is written for them. Each lot is one short
 * transaction, and the page breathes between them.
 */
export async function fusionnerLotsPaquet(
  tombstones: readonly Tombstone[],
  total: number,
  lots: AsyncIterable<{ table: string; fiches: readonly FicheModule[] }>,
  utilisateur: string,
  surProgression?: (faites: number, total: number) => void,
): Promise<ResultatFusionPaquet> {
  const supprimes = tombstones.length > 0 ? await appliquerTombstones([...tombstones], utilisateur) : 0;
  let ajoutes = 0;
  let misAJour = 0;
  const conflits: ConflitPaquet[] = [];
  let faites = 0;
  for await (const { table: nom, fiches } of lots) {
    const cible = table<FicheModule, string>(nom);
    const ecrites = await base().transaction('rw', [cible, table(TABLE_META)], async () => {
      const locales = await cible.bulkGet(fiches.map((f) => f.id));
      const aEcrire: FicheModule[] = [];
      const ecart = new EcartComptes();
      fiches.forEach((distant, i) => {
        const local = locales[i];
        if (!local) {
          ajoutes++;
          aEcrire.push(distant);
          ecart.remplacer(nom, undefined, distant);
        } else if (versionDe(distant) > versionDe(local)) {
          misAJour++;
          aEcrire.push(distant);
          ecart.remplacer(nom, local, distant);
        } else if (versionDe(distant) === versionDe(local) && contenuDiffere(local, distant)) {
          conflits.push({ table: nom, id: String(distant.id), local, distant, source: 'paquet' });
        }
      });
      await cible.bulkPut(aEcrire);
      await ecart.appliquer();
      return aEcrire;
    });
    if (ecrites.length > 0) signalerApresValidation([nom], detailTable(nom, ecrites));
    faites += fiches.length;
    surProgression?.(faites, total);
  }
  return { ajoutes, misAJour, supprimes, conflits };
}
