// Record counts per module table, kept in `meta` and changed inside the very
// transactions that write the records: the dashboard reads one row instead of
// every record, and a crash can never leave a count apart from its records.
// A missing or unreadable row is rebuilt once from the tables; bulk writes that
// cannot tell what they replaced set the table's count outright.
import { MODULES } from '../catalogue';
import type { FicheModule } from '../catalogue-types';
import { CLE_META_COMPTES, TABLE_META } from '../cles';
import { EcartsAlertes, TABLES_ALERTES, effectifAlertes, type TallyAlertes } from '../cumulsAlertes';
import { EcartsCaisse, TABLE_CAISSE, type GroupeCaisse } from '../cumulsCaisse';
import { compteurChangements } from '../changements';
import { base, table } from './base';
import { appliquerEcartsAlertes, lireTalliesAlertes, reconstruireTalliesAlertes } from './cumulsAlertes';
import { appliquerEcartsCaisse, effectifsCaisse, lireMoisCaisse, poserCumulsCaisse, reconstruireCumulsCaisse } from './cumulsCaisse';
import { lireToutesFiches } from './lectureDirecte';

/** `fiches`: records not written in training mode; `formation`: the others. */
export interface CompteTable {
  fiches: number;
  formation: number;
}

export type ComptesTables = Record<string, CompteTable>;

interface EnregistrementMeta {
  cle: string;
  valeur: unknown;
}

const tablesModules = () => MODULES.map((m) => m.table);

const entierPositif = (v: unknown): v is number => typeof v === 'number' && Number.isInteger(v) && v >= 0;

function comptesValides(valeur: unknown): valeur is ComptesTables {
  if (!valeur || typeof valeur !== 'object') return false;
  return tablesModules().every((t) => {
    const c = (valeur as Record<string, unknown>)[t] as Partial<CompteTable> | undefined;
    return !!c && entierPositif(c.fiches) && entierPositif(c.formation);
  });
}

/** Counts of a list of records, as the store would hold them. */
export function compterListe(fiches: readonly unknown[]): CompteTable {
  let formation = 0;
  for (const f of fiches) if ((f as FicheModule | undefined)?.est_formation === true) formation++;
  return { fiches: fiches.length - formation, formation };
}

async function lireLigne(): Promise<ComptesTables | null> {
  const valeur = (await table<EnregistrementMeta>(TABLE_META).get(CLE_META_COMPTES))?.valeur;
  return comptesValides(valeur) ? valeur : null;
}

async function ecrireLigne(comptes: ComptesTables): Promise<void> {
  await table<EnregistrementMeta>(TABLE_META).put({ cle: CLE_META_COMPTES, valeur: comptes });
}

/**
 * What a write changes in the counts, and in the cash book's sums. Fill it
 * while writing, then `appliquer` it inside the same transaction (which must
 * cover `meta`).
 */
export class EcartComptes {
  private readonly ecarts = new Map<string, CompteTable>();
  private readonly poses = new Map<string, CompteTable>();
  private readonly caisse = new EcartsCaisse();
  private readonly alertes = new EcartsAlertes();
  private caissePosee: readonly FicheModule[] | null = null;

  private compter(nomTable: string, fiche: FicheModule | undefined, sens: 1 | -1): void {
    if (!fiche) return;
    const e = this.ecarts.get(nomTable) ?? { fiches: 0, formation: 0 };
    if (fiche.est_formation === true) e.formation += sens;
    else e.fiches += sens;
    this.ecarts.set(nomTable, e);
  }

  /** A stored record replaced by another (either may be absent). */
  remplacer(nomTable: string, avant: FicheModule | undefined, apres: FicheModule | undefined): this {
    this.compter(nomTable, avant, -1);
    this.compter(nomTable, apres, 1);
    if (nomTable === TABLE_CAISSE) this.caisse.remplacer(avant, apres);
    this.alertes.remplacer(nomTable, avant, apres);
    return this;
  }

  /** The table now holds exactly these records (a table replaced whole). */
  poser(nomTable: string, fiches: readonly FicheModule[]): this {
    this.ecarts.delete(nomTable);
    this.poses.set(nomTable, compterListe(fiches));
    if (nomTable === TABLE_CAISSE) this.caissePosee = fiches;
    this.alertes.poser(nomTable, fiches);
    return this;
  }

  /**
   * Applies the changes to the stored row. Without a row nothing is written:
   * the next read rebuilds it from the tables, this write included. A count
   * that would fall below zero means the row was already wrong: it is dropped
   * for the same rebuild.
   */
  async appliquer(): Promise<void> {
    if (this.caissePosee) await poserCumulsCaisse(this.caissePosee);
    else await appliquerEcartsCaisse(this.caisse);
    await appliquerEcartsAlertes(this.alertes);
    await this.appliquerComptes();
  }

  private async appliquerComptes(): Promise<void> {
    if (this.ecarts.size === 0 && this.poses.size === 0) return;
    const comptes = await lireLigne();
    if (!comptes) return;
    for (const [t, c] of this.poses) comptes[t] = { ...c };
    for (const [t, e] of this.ecarts) {
      const c = comptes[t];
      if (!c) continue;
      c.fiches += e.fiches;
      c.formation += e.formation;
      if (c.fiches < 0 || c.formation < 0) {
        await table(TABLE_META).delete(CLE_META_COMPTES);
        return;
      }
    }
    await ecrireLigne(comptes);
  }
}

/** Reads every module table once, in one transaction with the row it writes. */
async function reconstruireDansTransaction(): Promise<ComptesTables> {
  return base().transaction('rw', [...tablesModules(), TABLE_META], async () => {
    const deja = await lireLigne();
    if (deja) return deja;
    const comptes: ComptesTables = {};
    for (const nom of tablesModules()) {
      const total = await table(nom).count();
      const formation = await table<FicheModule>(nom)
        .filter((f) => f.est_formation === true)
        .count();
      comptes[nom] = { fiches: total - formation, formation };
    }
    await ecrireLigne(comptes);
    return comptes;
  });
}

const changementsModules = compteurChangements(tablesModules());

/**
 * The tables read the way the kept copies read them (key ranges, read-only):
 * the filtered cursor of one transaction took WebKit a round trip per record,
 * seconds for a table of 50,000. What is read is written only if no module
 * table changed meanwhile; otherwise the count is taken again inside one
 * transaction with the row.
 */
async function reconstruire(): Promise<ComptesTables> {
  const depart = changementsModules();
  const comptes: ComptesTables = {};
  for (const nom of tablesModules()) {
    const lots = await lireToutesFiches(nom, compterListe);
    comptes[nom] = lots.reduce((c, n) => ({ fiches: c.fiches + n.fiches, formation: c.formation + n.formation }), { fiches: 0, formation: 0 });
  }
  const ecrits = await base().transaction('rw', [TABLE_META], async () => {
    // Asked first, so that the check runs once the transaction is under way:
    // a write committed before it has been told by then.
    const deja = await lireLigne();
    if (deja) return deja;
    if (changementsModules() !== depart) return null;
    await ecrireLigne(comptes);
    return comptes;
  });
  return ecrits ?? (await reconstruireDansTransaction());
}

/** The kept row as it stands, or null; never rebuilt here (a read that must stay light). */
export function lireComptesGardes(): Promise<ComptesTables | null> {
  return lireLigne();
}

/** Counts of every module table, by table name. */
export async function lireComptesTables(): Promise<ComptesTables> {
  return (await lireLigne()) ?? (await reconstruire());
}

/**
 * The cash book's month-wide groups, checked against the table's record
 * count in the same read: sums missing, or holding another number of
 * movements than the table (a write that went around them), are rebuilt once.
 */
export async function lireCumulsCaisse(): Promise<GroupeCaisse[]> {
  for (let essai = 0; ; essai++) {
    const lus = await base().transaction('r', [TABLE_META], async () => ({ groupes: await lireMoisCaisse(), comptes: await lireLigne() }));
    const compte = (lus.comptes ?? (await lireComptesTables()))[TABLE_CAISSE];
    if (lus.groupes) {
      const n = effectifsCaisse(lus.groupes);
      if (n.fiches === compte?.fiches && n.formation === compte.formation) return lus.groupes;
    }
    // Once rebuilt, what is read stands, even if a write came in between.
    if (essai > 0) return lus.groupes ?? [];
    await reconstruireCumulsCaisse();
  }
}

/**
 * The alerts' tallies as kept, checked against the record counts in the same
 * read; null when either row is missing or they disagree (a write that went
 * around them). Reads two rows, never a table.
 */
export async function lireTalliesAlertesAccordees(): Promise<TallyAlertes | null> {
  const { tally, comptes } = await base().transaction('r', [TABLE_META], async () => ({ tally: await lireTalliesAlertes(), comptes: await lireLigne() }));
  if (!tally || !comptes) return null;
  const accordes = TABLES_ALERTES.every(
    (t) => effectifAlertes(tally, t, false) === comptes[t]?.fiches && effectifAlertes(tally, t, true) === comptes[t]?.formation,
  );
  return accordes ? tally : null;
}

/** The same, rebuilt from the tables (the record counts first, if need be) when they cannot be used. */
export async function lireTalliesAlertesControlees(): Promise<TallyAlertes> {
  const gardees = await lireTalliesAlertesAccordees();
  if (gardees) return gardees;
  await lireComptesTables();
  return (await lireTalliesAlertesAccordees()) ?? reconstruireTalliesAlertes();
}
