// The dashboard's two alerts, overdue repairs and parts to order, kept up to
// date by the store's change events: a saved repair costs the count one look
// at that repair, never a pass over the table. The first count reads the tables
// by small lots in the background and keeps one number per record, not the
// records: a session that never opens the repairs does not hold 50,000 of them.
import { lireCopie, lireLotFiches, surChangement, type FicheModule } from '../records';
import {
  PIECES,
  REPARATIONS,
  estEnRetard,
  fichesRetenues,
  jourRetraitOuvert,
  manquePiece,
  retardSelonJour,
  type TablesRapport,
} from './calcul';
import { jourNumero } from './periode';

export interface CompteAlertes {
  retard: number;
  aCommander: number;
}

/** Records read per lot for the first count, with a pause between lots. */
const LOT_ALERTES = 2000;

/**
 * What an alert needs of a record, as one number: a repair's pick-up day
 * (-1 once it is closed or has none), a part's 1 when it is to order.
 */
type Extraire = (f: FicheModule) => number;
type Alerte = (valeur: number, aujourdhui: number) => boolean;

const valeurReparation: Extraire = jourRetraitOuvert;
const alerteReparation: Alerte = retardSelonJour;
const valeurPiece: Extraire = (f) => (manquePiece(f) !== null ? 1 : 0);
const alertePiece: Alerte = (v) => v === 1;

/**
 * One table's alerting records, split between samples and the shop's own
 * records so that the samples rule of the report holds here too: samples count
 * only while the table holds nothing else.
 */
class CompteTable {
  private readonly etats = new Map<string, { exemple: boolean; valeur: number }>();
  private reelles = 0;
  private alertesReelles = 0;
  private alertesExemples = 0;
  pret = false;

  constructor(
    private readonly formation: boolean,
    private readonly extraire: Extraire,
    private readonly alerte: Alerte,
    private jour: number,
  ) {}

  get valeur(): number {
    return this.reelles > 0 ? this.alertesReelles : this.alertesExemples;
  }

  private compter(e: { exemple: boolean; valeur: number }, sens: 1 | -1): void {
    if (!e.exemple) this.reelles += sens;
    if (!this.alerte(e.valeur, this.jour)) return;
    if (e.exemple) this.alertesExemples += sens;
    else this.alertesReelles += sens;
  }

  retirer(id: string): void {
    const e = this.etats.get(id);
    if (!e) return;
    this.etats.delete(id);
    this.compter(e, -1);
  }

  poser(f: FicheModule): void {
    const id = String(f.id);
    this.retirer(id);
    if ((f.est_formation === true) !== this.formation) return;
    const e = { exemple: f.est_exemple === true, valeur: this.extraire(f) };
    this.etats.set(id, e);
    this.compter(e, 1);
  }

  vider(): void {
    this.etats.clear();
    this.reelles = this.alertesReelles = this.alertesExemples = 0;
  }

  /** A new day: counted again from the numbers kept, without reading anything. */
  changerDeJour(jour: number): void {
    this.jour = jour;
    this.reelles = this.alertesReelles = this.alertesExemples = 0;
    for (const e of this.etats.values()) this.compter(e, 1);
  }
}

/**
 * Follows the owner's store. A kept copy already read is counted at once;
 * otherwise the table is read by lots. After that only the records each change
 * event names are looked at. A change that does not say what it did (a
 * restore) reads the table again; a new day counts again from what is kept.
 */
export class SuiviAlertes {
  private readonly tables: Map<string, CompteTable>;
  private jour: number;
  private arrete = false;
  private lectures = new Map<string, number>();
  /** Ids an event has named while their table is being read: a lot read earlier must not bring back their older state. */
  private nommees = new Map<string, Set<string>>();

  constructor(
    private readonly formation: boolean,
    private readonly maintenant: () => Date = () => new Date(),
  ) {
    this.jour = jourNumero(maintenant());
    this.tables = new Map([
      [REPARATIONS.table, new CompteTable(formation, valeurReparation, alerteReparation, this.jour)],
      [PIECES.table, new CompteTable(formation, valeurPiece, alertePiece, this.jour)],
    ]);
  }

  /** The counts, null until both tables have been read once. */
  compte(): CompteAlertes | null {
    const jour = jourNumero(this.maintenant());
    if (jour !== this.jour) {
      this.jour = jour;
      for (const t of this.tables.values()) t.changerDeJour(jour);
    }
    const reparations = this.tables.get(REPARATIONS.table)!;
    const pieces = this.tables.get(PIECES.table)!;
    if (!reparations.pret || !pieces.pret) return null;
    return { retard: reparations.valeur, aCommander: pieces.valeur };
  }

  /** Reads the table whole, by lots; a later read of the same table makes this one give up. */
  private async lire(nom: string, onChange: (c: CompteAlertes | null) => void): Promise<void> {
    const compte = this.tables.get(nom)!;
    const lecture = (this.lectures.get(nom) ?? 0) + 1;
    this.lectures.set(nom, lecture);
    const encore = () => !this.arrete && this.lectures.get(nom) === lecture;
    compte.vider();
    compte.pret = false;
    const nommees = new Set<string>();
    this.nommees.set(nom, nommees);
    const poser = (f: FicheModule) => {
      if (!nommees.has(String(f.id))) compte.poser(f);
    };
    // A copy can be counted at the first read only: after a change it did not spell out, it may still show the old state.
    const copie = lecture === 1 ? lireCopie(nom, this.formation) : undefined;
    if (copie?.complete) {
      for (const f of copie.fiches) poser(f);
    } else {
      let apres: unknown;
      for (;;) {
        const lot = await lireLotFiches(nom, apres, LOT_ALERTES);
        if (!encore()) return;
        for (const f of lot) poser(f);
        if (lot.length < LOT_ALERTES) break;
        apres = lot[lot.length - 1].id;
        await new Promise((r) => setTimeout(r, 0));
      }
    }
    if (!encore()) return;
    this.nommees.delete(nom);
    compte.pret = true;
    onChange(this.compte());
  }

  /** Starts following; `onChange` hears each new count. Returns the stop function. */
  demarrer(onChange: (c: CompteAlertes | null) => void): () => void {
    // Events come first: a record saved while the tables are read is counted in its last state.
    const arret = surChangement((tables, details) => {
      let change = false;
      for (const nom of tables) {
        const compte = this.tables.get(nom);
        if (!compte) continue;
        const d = details.get(nom);
        if (!d) {
          void this.lire(nom, onChange).catch(() => undefined);
          continue;
        }
        const nommees = this.nommees.get(nom);
        for (const id of d.supprimees) {
          nommees?.add(String(id));
          compte.retirer(String(id));
        }
        for (const f of d.ecrites) {
          nommees?.add(String(f.id));
          compte.poser(f);
        }
        change = compte.pret || change;
      }
      if (change) onChange(this.compte());
    });
    for (const nom of this.tables.keys()) void this.lire(nom, onChange).catch(() => undefined);
    return () => {
      this.arrete = true;
      arret();
    };
  }
}

/** A collaborator's counts, from the snapshot it holds (which changes whole). */
export function compterAlertes(tables: TablesRapport, formation: boolean, aujourdhui: number): CompteAlertes {
  const retard = fichesRetenues(tables[REPARATIONS.table], formation).filter((f) => estEnRetard(f, aujourdhui)).length;
  const aCommander = fichesRetenues(tables[PIECES.table], formation).filter((f) => manquePiece(f) !== null).length;
  return { retard, aCommander };
}
