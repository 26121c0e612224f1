// The dashboard's two alerts, overdue repairs and parts to order, kept up to
// date by the store's change events: a saved repair costs the count one look
// at that repair, never a pass over the table.
import { abonnerCopie, surChangement, type FicheModule } from '../records';
import { PIECES, REPARATIONS, estEnRetard, fichesRetenues, manquePiece, type TablesRapport } from './calcul';
import { jourNumero } from './periode';

export interface CompteAlertes {
  retard: number;
  aCommander: number;
}

type Predicat = (f: FicheModule, aujourdhui: number) => boolean;

/**
 * One table's alerting records, split between samples and the shop's own
 * records so that the samples rule of the report holds here too: samples count
 * only while the table holds nothing else.
 */
class CompteTable {
  private readonly etats = new Map<string, { exemple: boolean; alerte: boolean }>();
  private reelles = 0;
  private alertesReelles = 0;
  private alertesExemples = 0;
  pret = false;

  constructor(
    private readonly formation: boolean,
    private readonly predicat: Predicat,
  ) {}

  get valeur(): number {
    return this.reelles > 0 ? this.alertesReelles : this.alertesExemples;
  }

  private retirer(id: string): void {
    const e = this.etats.get(id);
    if (!e) return;
    this.etats.delete(id);
    if (!e.exemple) this.reelles--;
    if (e.alerte) {
      if (e.exemple) this.alertesExemples--;
      else this.alertesReelles--;
    }
  }

  private poser(f: FicheModule, aujourdhui: number): void {
    const id = String(f.id);
    this.retirer(id);
    if ((f.est_formation === true) !== this.formation) return;
    const exemple = f.est_exemple === true;
    const alerte = this.predicat(f, aujourdhui);
    this.etats.set(id, { exemple, alerte });
    if (!exemple) this.reelles++;
    if (alerte) {
      if (exemple) this.alertesExemples++;
      else this.alertesReelles++;
    }
  }

  reconstruire(fiches: readonly FicheModule[], aujourdhui: number): void {
    this.etats.clear();
    this.reelles = this.alertesReelles = this.alertesExemples = 0;
    for (const f of fiches) this.poser(f, aujourdhui);
    this.pret = true;
  }

  patcher(ecrites: readonly FicheModule[], supprimees: readonly string[], aujourdhui: number): void {
    for (const id of supprimees) this.retirer(String(id));
    for (const f of ecrites) this.poser(f, aujourdhui);
  }
}

/**
 * Follows the owner's store. The first count comes from the kept copies once
 * they are read; after that only the records each change event names are
 * looked at. A change that does not say what it did (a restore), or a new day
 * (a repair becomes overdue at midnight without anyone touching it), counts
 * again from the copy.
 */
export class SuiviAlertes {
  private readonly reparations: CompteTable;
  private readonly pieces: CompteTable;
  private derniers = new Map<string, readonly FicheModule[]>();
  private aRelire = new Set<string>();
  private jour: number;

  constructor(
    private readonly formation: boolean,
    private readonly maintenant: () => Date = () => new Date(),
  ) {
    this.reparations = new CompteTable(formation, estEnRetard);
    this.pieces = new CompteTable(formation, (f) => manquePiece(f) !== null);
    this.jour = jourNumero(maintenant());
  }

  private table(nom: string): CompteTable | null {
    return nom === REPARATIONS.table ? this.reparations : nom === PIECES.table ? this.pieces : null;
  }

  /** The counts, null until both tables have been read once. */
  compte(): CompteAlertes | null {
    const jour = jourNumero(this.maintenant());
    if (jour !== this.jour) {
      this.jour = jour;
      const fiches = this.derniers.get(REPARATIONS.table);
      if (fiches) this.reparations.reconstruire(fiches, jour);
    }
    if (!this.reparations.pret || !this.pieces.pret) return null;
    return { retard: this.reparations.valeur, aCommander: this.pieces.valeur };
  }

  /** Starts following; `onChange` hears each new count. Returns the stop function. */
  demarrer(onChange: (c: CompteAlertes | null) => void): () => void {
    const arrets = [REPARATIONS.table, PIECES.table].map((nom) =>
      abonnerCopie(nom, this.formation, (etat) => {
        if (!etat.complete) return;
        this.derniers.set(nom, etat.fiches);
        const compte = this.table(nom);
        if (!compte || (compte.pret && !this.aRelire.has(nom))) return;
        this.aRelire.delete(nom);
        compte.reconstruire(etat.fiches, this.jour);
        onChange(this.compte());
      }),
    );
    arrets.push(
      surChangement((tables, details) => {
        let change = false;
        for (const nom of tables) {
          const compte = this.table(nom);
          if (!compte?.pret) continue;
          const d = details.get(nom);
          if (!d) {
            this.aRelire.add(nom);
            continue;
          }
          compte.patcher(d.ecrites, d.supprimees, this.jour);
          change = true;
        }
        if (change) onChange(this.compte());
      }),
    );
    return () => arrets.forEach((a) => a());
  }
}

/** A collaborator's counts, from the snapshot it holds (which changes whole). */
export function compterAlertes(tables: TablesRapport, formation: boolean, aujourdhui: number): CompteAlertes {
  const retard = fichesRetenues(tables[REPARATIONS.table], formation).filter((f) => estEnRetard(f, aujourdhui)).length;
  const aCommander = fichesRetenues(tables[PIECES.table], formation).filter((f) => manquePiece(f) !== null).length;
  return { retard, aCommander };
}
