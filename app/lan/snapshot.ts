// The snapshot handed to the LAN server: module tables without training
// records, accounts, invitations, tombstones, organisation profile and the
// product constants. The parts are kept built: a store change event marks the
// parts it touches, and only those are read again. A publication carries only
// the parts that changed; one with nothing changed is "{}", which the server
// still counts as a new revision. Once the tables have been handed over whole,
// module records travel as changes: the records each store event wrote and the
// ids it removed, so a change costs what it names and not a read of every
// table. An event without details (a restore, a package import) sends the
// tables whole again.
import {
  CLE_META_INVITATIONS,
  CLE_PARAMETRE_STRUCTURE,
  IDENTIFIANT_PAQUET,
  MODULES,
  NOM_PRODUIT,
  TABLE_COMPTES,
  TABLE_META,
  TABLE_PARAMETRES,
  VERSION_PRODUIT,
  fusionnerProfil,
  listerComptes,
  lireLotFiches,
  lireMeta,
  lireParametre,
  lireTombstones,
  type DetailTable,
  type DetailsChangement,
  type FicheModule,
  type ProfilOrganisation,
} from '../records';

export type PartieSnapshot = 'tables' | 'comptes' | 'invitations' | 'tombstones' | 'structure';
const PARTIES: readonly PartieSnapshot[] = ['tables', 'comptes', 'invitations', 'tombstones', 'structure'];
const TABLES_MODULES = new Set(MODULES.map((m) => m.table));

/** The parts of the snapshot that a write to these store tables can change. */
export function partiesTouchees(tables: Iterable<string>): Set<PartieSnapshot> {
  const parties = new Set<PartieSnapshot>();
  for (const t of tables) {
    if (TABLES_MODULES.has(t)) parties.add('tables');
    else if (t === TABLE_COMPTES) parties.add('comptes');
    else if (t === TABLE_META) {
      parties.add('invitations');
      parties.add('tombstones');
    } else if (t === TABLE_PARAMETRES) parties.add('structure');
  }
  return parties;
}

/** Each invitation with `expire_le_ms`, taken from `expire_le` when missing. */
export function invitationsPourSnapshot(liste: readonly unknown[]): Record<string, unknown>[] {
  return liste
    .filter((i): i is Record<string, unknown> => !!i && typeof i === 'object')
    .map((i) => {
      const present = typeof i.expire_le_ms === 'number' && Number.isFinite(i.expire_le_ms);
      return { ...i, expire_le_ms: present ? i.expire_le_ms : Date.parse(String(i.expire_le)) };
    });
}

export interface SourcesSnapshot {
  /** The session's profile: used when none is stored. */
  profil: () => ProfilOrganisation;
  /** The invitation list in memory: used when the stored one is not a list. */
  invitations: () => readonly unknown[];
}

/** Records per read of the whole tables: each lot is read, turned to text and dropped before the next. */
const LOT_TABLES = 2000;

/**
 * Members in catalogue order, each table read in lots of its primary-key
 * order: at 50,000 records one read and one serialisation of a whole table
 * froze the page for seconds; lots keep every step short and the page
 * breathing, and never hold a table twice as objects.
 */
async function lireTables(progression?: (lues: number) => void): Promise<string> {
  const morceaux: string[] = [];
  let lues = 0;
  for (const m of MODULES) {
    const textes: string[] = [];
    let apres: unknown = undefined;
    for (;;) {
      const lot = await lireLotFiches(m.table, apres, LOT_TABLES);
      const reelles = lot.filter((f) => f.est_formation !== true);
      if (reelles.length > 0) textes.push(JSON.stringify(reelles).slice(1, -1));
      lues += lot.length;
      progression?.(lues);
      if (lot.length < LOT_TABLES) break;
      apres = lot[lot.length - 1].id;
    }
    morceaux.push(JSON.stringify(m.table) + ':[' + textes.join(',') + ']');
  }
  return '{' + morceaux.join(',') + '}';
}

async function lirePartie(partie: PartieSnapshot, sources: SourcesSnapshot, progression?: (lues: number) => void): Promise<string> {
  switch (partie) {
    case 'tables':
      return lireTables(progression);
    case 'comptes':
      return JSON.stringify(await listerComptes());
    case 'invitations': {
      const stockee = await lireMeta(CLE_META_INVITATIONS);
      return JSON.stringify(invitationsPourSnapshot(Array.isArray(stockee) ? stockee : sources.invitations()));
    }
    case 'tombstones':
      return JSON.stringify(await lireTombstones());
    case 'structure': {
      const stocke = await lireParametre(CLE_PARAMETRE_STRUCTURE);
      return JSON.stringify(stocke !== undefined && stocke !== null ? fusionnerProfil(stocke) : sources.profil());
    }
  }
}

const CONSTANTES =
  '"app_nom":' + JSON.stringify(NOM_PRODUIT) + ',"app_version":' + JSON.stringify(VERSION_PRODUIT) + ',"identifiant_paquet":' + JSON.stringify(IDENTIFIANT_PAQUET);

interface ChangementsTable {
  ecrites: Map<string, FicheModule>;
  supprimees: Set<string>;
}

/** Folds one event's detail into what waits for the next publication; training records stay off the LAN. */
export function noterDetail(attente: Map<string, ChangementsTable>, table: string, detail: DetailTable): void {
  const ecrites = detail.ecrites.filter((f) => f.est_formation !== true);
  if (ecrites.length === 0 && detail.supprimees.length === 0) return;
  let c = attente.get(table);
  if (!c) attente.set(table, (c = { ecrites: new Map(), supprimees: new Set() }));
  for (const id of detail.supprimees) {
    c.ecrites.delete(String(id));
    c.supprimees.add(String(id));
  }
  for (const f of ecrites) {
    c.supprimees.delete(String(f.id));
    c.ecrites.set(String(f.id), f);
  }
}

function texteChangements(attente: ReadonlyMap<string, ChangementsTable>): string {
  const membres: string[] = [];
  for (const [table, c] of attente) {
    const parties: string[] = [];
    if (c.ecrites.size > 0) parties.push('"ecrites":' + JSON.stringify([...c.ecrites.values()]));
    if (c.supprimees.size > 0) parties.push('"supprimees":' + JSON.stringify([...c.supprimees]));
    if (parties.length > 0) membres.push(JSON.stringify(table) + ':{' + parties.join(',') + '}');
  }
  return '{' + membres.join(',') + '}';
}

/** Keeps the snapshot's parts as JSON texts and knows which are out of date. */
export class SnapshotEnCache {
  private readonly textes = new Map<PartieSnapshot, string>();
  private readonly perimees = new Set<PartieSnapshot>(PARTIES);
  private readonly envoyees = new Set<PartieSnapshot>();
  /** Module records changed since the tables were last handed over. */
  private attente = new Map<string, ChangementsTable>();
  /** Changes handed over and not yet confirmed. */
  private enVol: Map<string, ChangementsTable> | null = null;

  constructor(private readonly sources: SourcesSnapshot) {}

  /** Called from the store's change events. */
  marquer(tables: Iterable<string>, details: DetailsChangement = new Map()): void {
    for (const t of tables) {
      const detail = TABLES_MODULES.has(t) ? details.get(t) : undefined;
      if (!detail) for (const p of partiesTouchees([t])) this.marquerPartie(p);
      // Tables still to be read whole will hold it: nothing piles up while sharing is off.
      else if (!this.perimees.has('tables')) noterDetail(this.attente, t, detail);
    }
  }

  marquerPartie(partie: PartieSnapshot): void {
    this.perimees.add(partie);
    this.envoyees.delete(partie);
  }

  /** Everything is read again at the next build (sharing switched on, profile changed in memory). */
  toutMarquer(): void {
    for (const p of PARTIES) this.marquerPartie(p);
  }

  private async rafraichir(progression?: (lues: number) => void): Promise<void> {
    for (const p of PARTIES) {
      if (!this.perimees.has(p)) continue;
      // Cleared before the read: a write landing during the read marks it again.
      this.perimees.delete(p);
      // The whole tables read now hold every change committed so far.
      if (p === 'tables') this.attente = new Map();
      try {
        this.textes.set(p, await lirePartie(p, this.sources, progression));
      } catch (e) {
        this.perimees.add(p);
        throw e;
      }
    }
  }

  private assembler(parties: readonly PartieSnapshot[]): string {
    const membres = parties.map((p) => JSON.stringify(p) + ':' + this.textes.get(p));
    return '{' + [CONSTANTES, ...membres].join(',') + '}';
  }

  /** The whole snapshot as compact JSON text; `progression` hears how many module records were read so far. */
  async complet(progression?: (lues: number) => void): Promise<string> {
    // The tables' text is not kept once handed over: changes went out instead.
    if (!this.textes.has('tables')) this.marquerPartie('tables');
    await this.rafraichir(progression);
    return this.assembler(PARTIES);
  }

  /**
   * Only the parts not yet handed over since they last changed; "{}" when
   * none. `confirmer` must be called once the server has taken it.
   */
  async difference(): Promise<{ json: string; confirmer: () => void }> {
    // Changes handed over before and never confirmed are lost to the server: the tables go whole.
    if (this.enVol) this.echec();
    await this.rafraichir();
    const aEnvoyer = PARTIES.filter((p) => !this.envoyees.has(p));
    let json = aEnvoyer.length === 0 ? '{}' : this.assembler(aEnvoyer);
    // Not beside whole tables: the server checks changes against the tables it holds.
    const changements = aEnvoyer.includes('tables') || this.attente.size === 0 ? null : this.attente;
    if (changements) {
      this.attente = new Map();
      this.enVol = changements;
      const membre = '"changements":' + texteChangements(changements);
      json = json === '{}' ? '{' + membre + '}' : json.slice(0, -1) + ',' + membre + '}';
    }
    return {
      json,
      confirmer: () => {
        if (changements && this.enVol === changements) this.enVol = null;
        this.confirmer(aEnvoyer);
      },
    };
  }

  /** A publication was refused or lost: the next one carries the tables whole. */
  echec(): void {
    this.enVol = null;
    this.marquerPartie('tables');
  }

  /** Some part changed since it was last handed over. */
  aPublier(): boolean {
    return this.perimees.size > 0 || this.envoyees.size < PARTIES.length || this.attente.size > 0;
  }

  confirmer(parties: readonly PartieSnapshot[] = PARTIES): void {
    // A part marked again since the build stays to be sent.
    for (const p of parties) if (!this.perimees.has(p)) this.envoyees.add(p);
    // Handed over, the tables' text is out of date at the next change: not kept.
    if (this.envoyees.has('tables')) this.textes.delete('tables');
  }
}

/** The whole snapshot, read now. */
export function construireSnapshot(sources: SourcesSnapshot): Promise<string> {
  return new SnapshotEnCache(sources).complet();
}
