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

/** A list with the detail's removals and writes applied; writes of the other mode leave it. */
export function appliquerDetail(fiches: readonly FicheModule[], detail: DetailTable, formation: boolean): FicheModule[] {
  const touches = new Set<string>([...detail.supprimees.map(String), ...detail.ecrites.map((f) => String(f.id))]);
  const resultat = touches.size > 0 ? fiches.filter((f) => !touches.has(String(f.id))) : fiches.slice();
  for (const f of detail.ecrites) {
    if ((f.est_formation === true) !== formation) continue;
    resultat.splice(position(resultat, f), 0, f);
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

  suivre(detail: DetailTable | undefined): void {
    if (detail && this.etat.complete) {
      this.publier({ fiches: appliquerDetail(this.etat.fiches, detail, this.formation), complete: true });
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
