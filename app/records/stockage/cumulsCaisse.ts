// The cash book's sums in `meta`: a row of month-wide groups and a row of day
// groups per month, and a mark saying they hold every movement. Writes change
// them inside their own transactions (through the record counts' differences);
// a mark missing, or sums that disagree with the record counts, mean the rows
// are rebuilt once from the table.
import { DRAPEAU_FORMATION, EcartsCaisse, GroupesCaisse, TABLE_CAISSE, type GroupeCaisse } from '../cumulsCaisse';
import type { FicheModule } from '../catalogue-types';
import { TABLE_META } from '../cles';
import { compteurChangements } from '../changements';
import { base, table } from './base';
import { lireToutesFiches } from './lectureDirecte';

/** The mark: present once the rows hold the whole table, dropped when they may not. */
export const CLE_META_CUMULS_CAISSE = 'cumuls_caisse';
const PREFIXE_MOIS = 'cumuls_caisse:mois:';
const PREFIXE_JOURS = 'cumuls_caisse:jours:';
const VERSION = 1;

const cleMois = (mois: number) => PREFIXE_MOIS + String(mois).padStart(6, '0');
const cleJours = (mois: number) => PREFIXE_JOURS + String(mois).padStart(6, '0');

interface Ligne {
  cle: string;
  valeur: unknown;
}

const meta = () => table<Ligne, string>(TABLE_META);

/**
 * A row's groups as columns: their texts once each, and their numbers in one
 * typed array. WebKit reads a typed array back as one block, where the same
 * groups as objects cost it a value at a time (some 60 rows of a hundred
 * groups took it tens of milliseconds).
 */
interface LigneCodee {
  textes: string[];
  /** Per group: drapeaux, periode, statut, type, canal (indexes in `textes`), nombre, somme, invalides. */
  nombres: Float64Array;
}

const CHAMPS = 8;

function coder(groupes: readonly GroupeCaisse[]): LigneCodee {
  const textes: string[] = [];
  const index = new Map<string, number>();
  const rang = (t: string) => {
    let i = index.get(t);
    if (i === undefined) index.set(t, (i = textes.push(t) - 1));
    return i;
  };
  const nombres = new Float64Array(groupes.length * CHAMPS);
  groupes.forEach((g, k) => nombres.set([g.drapeaux, g.periode, rang(g.statut), rang(g.type), rang(g.canal), g.nombre, g.somme, g.invalides], k * CHAMPS));
  return { textes, nombres };
}

function groupesLus(l: Ligne | undefined): GroupeCaisse[] {
  const v = l?.valeur as Partial<LigneCodee> | undefined;
  if (!v || !Array.isArray(v.textes) || !(v.nombres instanceof Float64Array)) return [];
  const { textes, nombres } = v as LigneCodee;
  const groupes: GroupeCaisse[] = [];
  for (let k = 0; k + CHAMPS <= nombres.length; k += CHAMPS) {
    groupes.push({
      drapeaux: nombres[k],
      periode: nombres[k + 1],
      statut: textes[nombres[k + 2]] ?? '',
      type: textes[nombres[k + 3]] ?? '',
      canal: textes[nombres[k + 4]] ?? '',
      nombre: nombres[k + 5],
      somme: nombres[k + 6],
      invalides: nombres[k + 7],
    });
  }
  return groupes;
}

async function marquee(): Promise<boolean> {
  const v = (await meta().get(CLE_META_CUMULS_CAISSE))?.valeur as { version?: unknown } | undefined;
  return v?.version === VERSION;
}

/** Every row of the sums, and the mark: what a rebuild and a restore start from. */
async function effacer(): Promise<void> {
  await meta().delete(CLE_META_CUMULS_CAISSE);
  await meta().where('cle').between(PREFIXE_MOIS, PREFIXE_MOIS + '\uffff').delete();
  await meta().where('cle').between(PREFIXE_JOURS, PREFIXE_JOURS + '\uffff').delete();
}

async function ecrireTout(e: EcartsCaisse): Promise<void> {
  const lignes: Ligne[] = [];
  for (const [mois, g] of e.mois) lignes.push({ cle: cleMois(mois), valeur: coder(g.liste) });
  for (const [mois, g] of e.jours) lignes.push({ cle: cleJours(mois), valeur: coder(g.liste) });
  await meta().bulkPut(lignes);
  await meta().put({ cle: CLE_META_CUMULS_CAISSE, valeur: { version: VERSION } });
}

/**
 * Adds the differences to the stored rows, inside the writer's transaction
 * (which must cover `meta`). Without the mark nothing is written: the next
 * read rebuilds, this write included. A count that would fall below zero means
 * the rows were wrong already: the mark goes, for the same rebuild.
 */
export async function appliquerEcartsCaisse(e: EcartsCaisse): Promise<void> {
  if (e.vide || !(await marquee())) return;
  const touchees = [...[...e.mois].map(([m, g]) => ({ cle: cleMois(m), ecarts: g })), ...[...e.jours].map(([m, g]) => ({ cle: cleJours(m), ecarts: g }))];
  const lues = await meta().bulkGet(touchees.map((t) => t.cle));
  const lignes: Ligne[] = [];
  for (let i = 0; i < touchees.length; i++) {
    const groupes = new GroupesCaisse(groupesLus(lues[i]));
    for (const g of touchees[i].ecarts.liste) groupes.ajouter(g);
    if (!groupes.coherents) {
      await meta().delete(CLE_META_CUMULS_CAISSE);
      return;
    }
    lignes.push({ cle: touchees[i].cle, valeur: coder(groupes.liste) });
  }
  await meta().bulkPut(lignes);
}

/** The table replaced whole by these movements, inside the writer's transaction. */
export async function poserCumulsCaisse(fiches: readonly FicheModule[]): Promise<void> {
  await effacer();
  await ecrireTout(new EcartsCaisse().ajouterFiches(fiches));
}

/** Committed changes of the cash book: a rebuild read across one is not kept. */
const changementsCaisse = compteurChangements([TABLE_CAISSE]);

/**
 * Reads the whole table as the screens do (ranges of keys in one read-only
 * transaction, each range added up as it arrives), then writes the rows,
 * unless the cash book changed meanwhile: the next read starts again. Read
 * inside a read-write transaction, 50,000 movements took WebKit about 5 s,
 * with every write to the cash book waiting on it.
 */
export async function reconstruireCumulsCaisse(): Promise<void> {
  const depart = changementsCaisse();
  const e = new EcartsCaisse();
  await lireToutesFiches(TABLE_CAISSE, (lot) => e.ajouterFiches(lot));
  await base().transaction('rw', [meta()], async () => {
    // Asked first, so that the check runs once the transaction is under way:
    // a write committed before it has been told by then.
    await marquee();
    if (changementsCaisse() !== depart) return;
    await effacer();
    await ecrireTout(e);
  });
}

/** Every month's groups (undated movements at month 0), or null without the mark. Joins the caller's transaction. */
export async function lireMoisCaisse(): Promise<GroupeCaisse[] | null> {
  if (!(await marquee())) return null;
  const lignes = await meta().where('cle').between(PREFIXE_MOIS, PREFIXE_MOIS + '\uffff').toArray();
  return lignes.flatMap(groupesLus);
}

/** Movements the month-wide groups hold, training or not: they must be the table's record counts. */
export function effectifsCaisse(groupes: readonly GroupeCaisse[]): { fiches: number; formation: number } {
  const n = { fiches: 0, formation: 0 };
  for (const g of groupes) {
    if (g.drapeaux & DRAPEAU_FORMATION) n.formation += g.nombre + g.invalides;
    else n.fiches += g.nombre + g.invalides;
  }
  return n;
}

/** The day groups of these months (AAAAMM), by month. */
export async function lireJoursCaisse(mois: readonly number[]): Promise<Map<number, GroupeCaisse[]>> {
  const lues = await meta().bulkGet(mois.map(cleJours));
  return new Map(mois.map((m, i) => [m, groupesLus(lues[i])]));
}

