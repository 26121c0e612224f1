// Kept copies of module tables for the screens. A module opened again shows
// its copy at once; a copy follows the store's change events, patched from the
// records each event carries, read again only when an event does not say what
// changed (a restore). A first read shows the newest records before the rest
// arrives in a few large reads.
import { moduleParTable } from './catalogue';
import type { FicheModule } from './catalogue-types';
import { surChangement, type DetailTable } from './changements';
import { base } from './stockage/base';
import { lireFichesRecentes, lireToutesFiches } from './stockage/fiches';

export interface EtatCopie {
  /** Newest `modifie_le` first once complete; while reading, what has arrived. */
  fiches: readonly FicheModule[];
  complete: boolean;
}

type Abonne = (etat: EtatCopie) => void;

/** Enough rows to fill a screen. */
export const PREMIER_LOT = 60;
/** Copies no screen shows are dropped beyond this many, least recently shown first. */
const COPIES_GARDEES = 3;

const modification = (f: FicheModule) => String(f.modifie_le ?? '');

function parModificationDecroissante(a: FicheModule, b: FicheModule): number {
  const x = modification(a);
  const y = modification(b);
  return x < y ? 1 : x > y ? -1 : 0;
}

/** Where a record goes in a list ordered newest `modifie_le` first (after its equals). */
function position(fiches: readonly FicheModule[], fiche: FicheModule): number {
  const m = modification(fiche);
  let bas = 0;
  let haut = fiches.length;
  while (bas < haut) {
    const milieu = (bas + haut) >> 1;
    if (modification(fiches[milieu]) >= m) bas = milieu + 1;
    else haut = milieu;
  }
  return bas;
}

/** Where the list holds this very record: among those of its change time, found by halving. */
function retrouver(fiches: readonly FicheModule[], fiche: FicheModule): number {
  const m = modification(fiche);
  let bas = 0;
  let haut = fiches.length;
  while (bas < haut) {
    const milieu = (bas + haut) >> 1;
    if (modification(fiches[milieu]) > m) bas = milieu + 1;
    else haut = milieu;
  }
  for (let i = bas; i < fiches.length && modification(fiches[i]) === m; i++) if (fiches[i] === fiche) return i;
  return fiches.indexOf(fiche);
}

/** Each record of the list by its id. */
export function indexerCopie(fiches: readonly FicheModule[]): Map<string, FicheModule> {
  return new Map(fiches.map((f) => [String(f.id), f]));
}

/**
 * A list with the detail's removals and writes applied; writes of the other
 * mode leave it. The records touched are found through `index` (each id to
 * its record in `fiches`), which is brought up to date with the result: the
 * work is the lot's, not the table's, but for copying the list once.
 */
export function appliquerDetail(
  fiches: readonly FicheModule[],
  detail: DetailTable,
  formation: boolean,
  index: Map<string, FicheModule> = indexerCopie(fiches),
): FicheModule[] {
  const retraits: number[] = [];
  const retirer = (id: string) => {
    const presente = index.get(id);
    if (!presente) return;
    index.delete(id);
    const i = retrouver(fiches, presente);
    if (i >= 0) retraits.push(i);
  };
  for (const id of detail.supprimees) retirer(String(id));
  for (const f of detail.ecrites) retirer(String(f.id));
  retraits.sort((x, y) => x - y);
  // Each kept write at its place in the list as given, after its equals; writes
  // meeting at one place go newest first, in the order given when equal.
  const insertions = detail.ecrites
    .filter((f) => (f.est_formation === true) === formation)
    .map((fiche, rang) => ({ fiche, rang, place: position(fiches, fiche) }));
  insertions.sort((x, y) => x.place - y.place || parModificationDecroissante(x.fiche, y.fiche) || x.rang - y.rang);
  for (const { fiche } of insertions) index.set(String(fiche.id), fiche);
  const resultat: FicheModule[] = [];
  let i = 0;
  let r = 0;
  let k = 0;
  for (;;) {
    const prochaine = Math.min(retraits[r] ?? Infinity, insertions[k]?.place ?? Infinity);
    const fin = Math.min(prochaine, fiches.length);
    for (; i < fin; i++) resultat.push(fiches[i]);
    if (prochaine === Infinity || (prochaine >= fiches.length && k >= insertions.length)) break;
    if (k < insertions.length && insertions[k].place === prochaine) {
      resultat.push(insertions[k++].fiche);
    } else {
      i = prochaine + 1;
      r++;
    }
  }
  return resultat;
}

/**
 * Values read back from the store are fresh texts in every record: a status
 * or a date repeated over 50,000 records is held 50,000 times. Fields that
 * take their values from a short list share one text per value instead.
 */
function partagerValeurs(table: string): (fiches: FicheModule[]) => void {
  const cles = (moduleParTable(table)?.champs ?? [])
    .filter((c) => c.type === 'date' || c.type === 'select' || c.type === 'statut' || (c.options?.length ?? 0) > 0)
    .map((c) => c.cle);
  const connues = new Map<string, string>();
  return (fiches) => {
    for (const f of fiches) {
      for (const cle of cles) {
        const v = f[cle];
        if (typeof v !== 'string') continue;
        const connue = connues.get(v);
        if (connue === undefined) connues.set(v, v);
        else f[cle] = connue;
      }
    }
  };
}

/**
 * The same order as sorting with parModificationDecroissante (stable), with
 * each record's key read once: at 50,000 records the comparisons otherwise
 * read and convert the two keys some 800,000 times.
 */
function trierParModification(fiches: readonly FicheModule[]): FicheModule[] {
  const cles = fiches.map(modification);
  const ordre = Array.from(fiches, (_, i) => i);
  ordre.sort((a, b) => (cles[a] < cles[b] ? 1 : cles[a] > cles[b] ? -1 : a - b));
  return ordre.map((i) => fiches[i]);
}

class CopieTable {
  private etat: EtatCopie = { fiches: [], complete: false };
  private readonly abonnes = new Set<Abonne>();
  /** Bumped by every read started, so that a stale read drops its result. */
  private generation = 0;
  private aJour = false;
  private premierLotLu = false;
  utilisee = 0;

  constructor(
    readonly table: string,
    readonly formation: boolean,
    premierLot?: readonly FicheModule[],
  ) {
    if (premierLot) {
      this.etat = { fiches: premierLot, complete: false };
      this.premierLotLu = true;
    }
  }

  get vue(): EtatCopie {
    return this.etat;
  }

  get taille(): number {
    return this.etat.fiches.length;
  }

  get abonnee(): boolean {
    return this.abonnes.size > 0;
  }

  abonner(abonne: Abonne): () => void {
    this.abonnes.add(abonne);
    if (!this.aJour) void this.lire();
    return () => {
      this.abonnes.delete(abonne);
    };
  }

  /** Starts the read a screen's following would start. */
  commencer(): void {
    if (!this.aJour) void this.lire();
  }

  private publier(etat: EtatCopie): void {
    this.etat = etat;
    for (const a of [...this.abonnes]) a(etat);
  }

  private garder(f: FicheModule): boolean {
    return (f.est_formation === true) === this.formation;
  }

  private async lire(): Promise<void> {
    const n = ++this.generation;
    this.aJour = true;
    const perimee = () => n !== this.generation;
    // A first screenful read ahead and untouched since is on screen already.
    const premierLotLu = this.premierLotLu;
    this.premierLotLu = false;
    try {
      if (!premierLotLu) {
        const recentes = (await lireFichesRecentes(this.table, PREMIER_LOT)).filter((f) => this.garder(f));
        if (perimee()) return;
        // The copy from an earlier read stays on screen while the new one comes in.
        if (!this.etat.complete) this.publier({ fiches: recentes.sort(parModificationDecroissante), complete: false });
      }
      // Only then the whole table: asked at the same time, it made a first
      // open in WebKit slower by a third.
      const lues = await lireToutesFiches(this.table);
      if (perimee()) return;
      partagerValeurs(this.table)(lues);
      this.publier({ fiches: trierParModification(lues.filter((f) => this.garder(f))), complete: true });
    } catch {
      // A read that fails shows an empty list rather than a endless loading line.
      if (!perimee()) this.publier({ fiches: [], complete: true });
    }
  }

  /** Ids of the published list, kept from one patch to the next. */
  private index: { de: readonly FicheModule[]; ids: Map<string, FicheModule> } | null = null;

  suivre(detail: DetailTable | undefined): void {
    if (detail && this.etat.complete) {
      const avant = this.etat.fiches;
      // A list published by a read is indexed once, at its first patch.
      if (this.index?.de !== avant) this.index = { de: avant, ids: indexerCopie(avant) };
      const apres = appliquerDetail(avant, detail, this.formation, this.index.ids);
      this.index.de = apres;
      this.publier({ fiches: apres, complete: true });
      return;
    }
    // Nothing said what changed, or a read is under way and may have missed it.
    this.aJour = false;
    this.generation++;
    // A first screenful nobody follows yet would show stale: the next screen reads afresh.
    if (!this.etat.complete && !this.abonnee) this.etat = { fiches: [], complete: false };
    if (this.abonnee) void this.lire();
  }
}

const copies = new Map<string, CopieTable>();
let baseDesCopies: unknown = null;
let suivi: (() => void) | null = null;
let horloge = 0;

/**
 * First screenfuls read ahead for copies not kept yet, by copy key: a module
 * opened for the first time paints its newest rows in its first frame
 * instead of a loading line and then the rows, a whole paint later.
 */
const premiersLots = new Map<string, readonly FicheModule[]>();
/** Bumped by every change of a table, so that a lot read across a change is dropped. */
const versions = new Map<string, number>();

function suivreLeStockage(): void {
  if (suivi) return;
  suivi = surChangement((tables, details) => {
    for (const t of tables) {
      versions.set(t, (versions.get(t) ?? 0) + 1);
      premiersLots.delete(cleCopie(t, false));
    }
    for (const copie of copies.values()) if (tables.has(copie.table)) copie.suivre(details.get(copie.table));
  });
}

function elaguer(): void {
  const enTrop = copies.size - COPIES_GARDEES;
  if (enTrop <= 0) return;
  const libres = [...copies.entries()].filter(([, c]) => !c.abonnee).sort(([, a], [, b]) => a.utilisee - b.utilisee);
  for (const [cle] of libres.slice(0, enTrop)) copies.delete(cle);
}

/**
 * Follows the kept copy of a table's records of one mode (training or not):
 * the callback gets the copy now and after each change. Returns the
 * unsubscribe function; the copy itself stays for the next visit.
 */
const cleCopie = (table: string, formation: boolean) => `${table}|${formation ? 'formation' : 'reel'}`;

/** Copies belong to one database: another one opened (tests, benches) starts afresh. */
function verifierBase(): void {
  if (base() !== baseDesCopies) {
    copies.clear();
    premiersLots.clear();
    baseDesCopies = base();
  }
}

/**
 * The kept copy as it stands, for a screen about to follow it; nothing when
 * none is kept. A first screenful read ahead becomes the copy, and the
 * whole table's read starts at once, while the screen is being built.
 */
export function lireCopie(table: string, formation: boolean): EtatCopie | undefined {
  verifierBase();
  const cle = cleCopie(table, formation);
  const lot = premiersLots.get(cle);
  if (lot && !copies.has(cle)) {
    premiersLots.delete(cle);
    const copie = new CopieTable(table, formation, lot);
    copies.set(cle, copie);
    copie.commencer();
  }
  return copies.get(cle)?.vue;
}

/**
 * Reads ahead the newest records of tables whose copy is not kept yet (out of
 * training), a screenful each: while the lock screen waits for the PIN, for
 * instance. A change to a table drops its lot; opening it reads it afresh.
 */
export function prelirePremiersLots(tables: readonly string[]): void {
  verifierBase();
  suivreLeStockage();
  const baseLue = base();
  for (const table of tables) {
    const cle = cleCopie(table, false);
    if (copies.has(cle) || premiersLots.has(cle)) continue;
    const version = versions.get(table) ?? 0;
    lireFichesRecentes(table, PREMIER_LOT).then(
      (recentes) => {
        if (base() !== baseLue || copies.has(cle) || (versions.get(table) ?? 0) !== version) return;
        premiersLots.set(cle, recentes.filter((f) => f.est_formation !== true).sort(parModificationDecroissante));
      },
      () => undefined,
    );
  }
}

export function abonnerCopie(table: string, formation: boolean, abonne: Abonne): () => void {
  verifierBase();
  suivreLeStockage();
  const cle = cleCopie(table, formation);
  let copie = copies.get(cle);
  if (!copie) {
    copie = new CopieTable(table, formation, premiersLots.get(cle));
    premiersLots.delete(cle);
    copies.set(cle, copie);
  }
  copie.utilisee = ++horloge;
  abonne(copie.vue);
  const arret = copie.abonner(abonne);
  elaguer();
  return () => {
    arret();
    elaguer();
  };
}
