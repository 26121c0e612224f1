// Tombstones: traces of deleted records that travel to other devices.
import { moduleParTable } from '../catalogue';
import { CLE_META_TOMBSTONES, TABLE_META } from '../cles';
import { ajouterJournal } from './journal';
import type { DetailTable } from '../changements';
import type { FicheModule } from '../catalogue-types';
import { base, signalerApresValidation, table } from './base';
import { EcartComptes } from './comptage';

export interface Tombstone {
  table: string;
  id: string;
  deleted_at: string;
  deleted_by: string;
  /** Tombstones received from another device keep whatever else they carry. */
  [autre: string]: unknown;
}

export const MAX_TOMBSTONES = 2000;

interface EnregistrementMeta {
  cle: string;
  valeur: unknown;
}

const cleTombstone = (t: { table?: unknown; id?: unknown }) => `${t.table}|${t.id}`;

/** The stored value, or null when the record is missing or its value is not a list. */
export async function lireListeStockee(): Promise<Tombstone[] | null> {
  const meta = await table<EnregistrementMeta>(TABLE_META).get(CLE_META_TOMBSTONES);
  return Array.isArray(meta?.valeur) ? (meta.valeur as Tombstone[]) : null;
}

export async function ecrireListe(liste: Tombstone[]): Promise<void> {
  await table<EnregistrementMeta>(TABLE_META).put({ cle: CLE_META_TOMBSTONES, valeur: liste });
}

/**
 * Ordered merge keyed "<table>|<id>": a known key keeps its place and takes the
 * new value, a new key goes last; the oldest-entered beyond the cap are dropped.
 */
export function fusionnerListes(stockee: readonly Tombstone[], ajouts: readonly Tombstone[]): Tombstone[] {
  const carte = new Map<string, Tombstone>();
  for (const t of [...stockee, ...ajouts]) carte.set(cleTombstone(t), t);
  return [...carte.values()].slice(-MAX_TOMBSTONES);
}

/** Inside a save: records saved again are alive, their deletions no longer travel. True when the list changed. */
export async function retirerTombstones(nomTable: string, ids: ReadonlySet<string>): Promise<boolean> {
  const liste = await lireListeStockee();
  if (!liste) return false;
  const restante = liste.filter((t) => !(t.table === nomTable && ids.has(String(t.id))));
  if (restante.length === liste.length) return false;
  await ecrireListe(restante);
  return true;
}

export async function lireTombstones(): Promise<Tombstone[]> {
  return (await lireListeStockee()) ?? [];
}

export async function fusionnerTombstones(liste: readonly Tombstone[]): Promise<Tombstone[]> {
  const fusion = await base().transaction('rw', TABLE_META, async () => {
    const fusion = fusionnerListes((await lireListeStockee()) ?? [], liste);
    await ecrireListe(fusion);
    return fusion;
  });
  signalerApresValidation([TABLE_META]);
  return fusion;
}

/**
 * Tombstones received from another device delete the local records they name,
 * whatever happened to them since. Separate writes: deletions made before a
 * failure stay, the merge and the journal entry are then not written. The
 * deletions are signalled together once the loop ends (also on a failure); the
 * merge and the journal entry signal their own writes.
 */
export async function appliquerTombstones(liste: readonly Tombstone[], utilisateur: string): Promise<number> {
  if (liste.length === 0) return 0;
  let supprimees = 0;
  const videes = new Set<string>();
  const retirees = new Map<string, string[]>();
  try {
    for (const t of liste) {
      const id = t.id === undefined || t.id === null ? '' : String(t.id);
      if (!moduleParTable(String(t.table)) || id === '') continue;
      const cible = table<FicheModule>(String(t.table));
      const supprimee = await base().transaction('rw', [cible, table(TABLE_META)], async () => {
        const locale = await cible.get(id);
        if (locale === undefined) return false;
        await cible.delete(id);
        await new EcartComptes().remplacer(cible.name, locale, undefined).appliquer();
        return true;
      });
      if (supprimee) {
        supprimees++;
        videes.add(cible.name);
        const ids = retirees.get(cible.name) ?? [];
        ids.push(id);
        retirees.set(cible.name, ids);
      }
    }
  } finally {
    const details = new Map<string, DetailTable>();
    for (const [nom, ids] of retirees) details.set(nom, { ecrites: [], supprimees: ids });
    signalerApresValidation(videes, details);
  }
  await fusionnerTombstones(liste);
  if (supprimees > 0) await ajouterJournal(utilisateur, 'SYNC_TOMBSTONES', 'sync_locale', `nb=${supprimees}`);
  return supprimees;
}
