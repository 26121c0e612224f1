// The one write door for module records: versioned save and group delete,
// each in one transaction with its tombstones and its journal entry.
import type { FicheModule, ValeursFiche } from '../catalogue-types';
import { TABLE_JOURNAL, TABLE_META } from '../cles';
import { maintenantIso, nouvelUuid } from '../ids';
import { ajouterEntreesJournal, ajouterJournal, type NouvelleEntree } from './journal';
import { fusionnerListes, lireListeStockee, ecrireListe, retirerTombstones, type Tombstone } from './tombstones';
import { base, detailTable, signalerApresValidation, table, tableModule } from './base';
import { EcartComptes } from './comptage';

export { lireFichesRecentes, lireToutesFiches } from './lectureDirecte';

const texteNonVide = (v: unknown): string | null =>
  v === undefined || v === null || String(v) === '' ? null : String(v);

export async function enregistrerFiche(
  nomTable: string,
  fiche: ValeursFiche,
  utilisateur: string,
  modeFormation = false,
): Promise<FicheModule> {
  const [stockee] = await enregistrerFiches(nomTable, [fiche], utilisateur, modeFormation);
  return stockee;
}

/**
 * Several records saved as the save saves one, in a single transaction and
 * with one change event: each keeps its own version and its own chained
 * entry, in the order given. All are written or none is.
 */
export async function enregistrerFiches(
  nomTable: string,
  lot: readonly ValeursFiche[],
  utilisateur: string,
  modeFormation = false,
): Promise<FicheModule[]> {
  if (lot.length === 0) return [];
  const touchees = new Set<string>();
  const aEcrire = new Map<string, FicheModule>();
  const stockees = await base().transaction('rw', [tableModule(nomTable), TABLE_JOURNAL, TABLE_META], async () => {
    const fiches = table<FicheModule>(nomTable);
    const preparees = lot.map((fiche) => {
      const donne = texteNonVide(fiche.id);
      return { fiche, id: donne ?? nouvelUuid(), nouvelle: donne === null, opUuid: texteNonVide(fiche.op_uuid) ?? nouvelUuid() };
    });
    // One read for the lot, of the ids that may be stored: an id drawn here is
    // new (an import's lines), and in WebKit each key read is a round trip to
    // the storage process. A record met twice in the lot sees its own earlier write.
    const aLire = [...new Set(preparees.filter((p) => !p.nouvelle).map((p) => p.id))];
    const lues = aLire.length > 0 ? await fiches.bulkGet(aLire) : [];
    const courantes = new Map<string, FicheModule | undefined>(aLire.map((id, i) => [id, lues[i]]));
    const ecart = new EcartComptes();
    const ecrites: FicheModule[] = [];
    const entrees: NouvelleEntree[] = [];
    for (const { fiche, id, opUuid } of preparees) {
      const existante = courantes.get(id);
      // The same operation delivered twice is applied once.
      if (existante && existante.op_uuid === opUuid) {
        ecrites.push(existante);
        continue;
      }
      const maintenant = maintenantIso();
      const version = (Number(existante?.version_enregistrement) || 0) + 1;
      const nouvelle: FicheModule = {
        ...existante,
        ...fiche,
        id,
        op_uuid: opUuid,
        version_enregistrement: version,
        cree_le: texteNonVide(existante?.cree_le) ?? maintenant,
        modifie_le: maintenant,
        est_formation: modeFormation,
      };
      ecart.remplacer(nomTable, existante, nouvelle);
      courantes.set(id, nouvelle);
      aEcrire.delete(id);
      aEcrire.set(id, nouvelle);
      ecrites.push(nouvelle);
      if (!modeFormation) {
        entrees.push({ utilisateur, action: existante ? 'MODIFICATION' : 'CREATION', cible: `${nomTable}:${id}`, details: `version=${version}` });
      }
    }
    if (aEcrire.size === 0) return ecrites;
    await fiches.bulkPut([...aEcrire.values()]);
    await ecart.appliquer();
    touchees.add(nomTable);
    if (!modeFormation) {
      if (await retirerTombstones(nomTable, new Set(aEcrire.keys()))) touchees.add(TABLE_META);
      await ajouterEntreesJournal(entrees);
      touchees.add(TABLE_JOURNAL);
    }
    return ecrites;
  });
  signalerApresValidation(touchees, detailTable(nomTable, [...aEcrire.values()]));
  return stockees;
}

/** Deletes, tombstones and journals the ids; also in training mode. Returns the number of ids given. */
export async function supprimerFiches(nomTable: string, ids: readonly string[], utilisateur: string): Promise<number> {
  if (ids.length === 0) return 0;
  const maintenant = maintenantIso();
  const cles = ids.map(String);
  await base().transaction('rw', [tableModule(nomTable), TABLE_JOURNAL, TABLE_META], async () => {
    const fiches = table<FicheModule>(nomTable);
    const ecart = new EcartComptes();
    // An id listed twice is removed once.
    const uniques = [...new Set(cles)];
    for (const f of await fiches.bulkGet(uniques)) ecart.remplacer(nomTable, f, undefined);
    await fiches.bulkDelete(uniques);
    await ecart.appliquer();
    const nouvelles: Tombstone[] = ids.map((id) => ({
      table: nomTable,
      id: String(id),
      deleted_at: maintenant,
      deleted_by: utilisateur,
    }));
    await ecrireListe(fusionnerListes((await lireListeStockee()) ?? [], nouvelles));
    await ajouterJournal(utilisateur, 'SUPPRESSION_GROUPEE', nomTable, `nb=${ids.length}`);
  });
  signalerApresValidation([nomTable, TABLE_META, TABLE_JOURNAL], detailTable(nomTable, [], cles));
  return ids.length;
}

/** Every record of the table, in primary-key order. */
export function listerFiches(nomTable: string): Promise<FicheModule[]> {
  return table<FicheModule>(nomTable).toArray();
}

/** At most n records following the key `apres` (from the first when absent), in primary-key order. */
export function lireLotFiches(nomTable: string, apres: unknown, n: number): Promise<FicheModule[]> {
  const fiches = table<FicheModule, unknown>(nomTable);
  return (apres === undefined ? fiches.toCollection() : fiches.where(':id').above(apres)).limit(n).toArray();
}

/**
 * Bulk write of a settled conflict: the chosen record replaces the stored one
 * as it is (no merge, no tombstone handling) and the settlement is journalled
 * in the same transaction.
 */
export async function remplacerFicheJournalisee(
  nomTable: string,
  fiche: FicheModule,
  utilisateur: string,
  action: string,
  details: string,
): Promise<void> {
  await base().transaction('rw', [tableModule(nomTable), TABLE_JOURNAL, TABLE_META], async () => {
    const fiches = table<FicheModule>(nomTable);
    const avant = await fiches.get(String(fiche.id));
    await fiches.put(fiche);
    await new EcartComptes().remplacer(nomTable, avant, fiche).appliquer();
    await ajouterJournal(utilisateur, action, `${nomTable}:${fiche.id}`, details);
  });
  signalerApresValidation([nomTable, TABLE_JOURNAL], detailTable(nomTable, [fiche]));
}
