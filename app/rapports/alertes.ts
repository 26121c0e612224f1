// The dashboard's two alerts, overdue repairs and parts to order, from the
// tallies the store keeps beside the records and changes with each write: a
// fresh start reads one row, and a saved repair costs the count that row
// again, never a pass over the table.
import {
  TABLES_ALERTES,
  compteDesTallies,
  lireTalliesAlertesAccordees,
  lireTalliesAlertesControlees,
  reconstruireTalliesAlertes,
  surChangement,
  type CompteAlertes,
  type TallyAlertes,
} from '../records';
import { PIECES, REPARATIONS, estEnRetard, fichesRetenues, manquePiece, type TablesRapport } from './calcul';
import { jourNumero } from './periode';

export type { CompteAlertes };

/**
 * Follows the owner's store. A change that says what it wrote is already in
 * the tallies (changed in its own transaction), which are read again; one
 * that does not (a restore, a write that went around the store) reads the two
 * tables. A new day counts again from the tallies, without reading anything.
 */
export class SuiviAlertes {
  private tally: TallyAlertes | null = null;
  private arrete = false;
  /** The latest read asked: an earlier one finishing after it is not kept. */
  private lecture = 0;

  constructor(
    private readonly formation: boolean,
    private readonly maintenant: () => Date = () => new Date(),
  ) {}

  /** The counts, null until the tallies have been read once. */
  compte(): CompteAlertes | null {
    return this.tally ? compteDesTallies(this.tally, this.formation, jourNumero(this.maintenant())) : null;
  }

  private async lire(tablesEntieres: boolean, onChange: (c: CompteAlertes | null) => void): Promise<void> {
    const lecture = ++this.lecture;
    const tally = tablesEntieres ? await reconstruireTalliesAlertes() : await lireTalliesAlertesControlees();
    if (this.arrete || lecture !== this.lecture) return;
    this.tally = tally;
    onChange(this.compte());
  }

  /**
   * Starts following; `onChange` hears each new count. Kept tallies that
   * agree with the record counts are read at once; a rebuild from the tables
   * waits `attenteReconstruction` ms (the screen's first paint comes first).
   * Returns the stop function.
   */
  demarrer(onChange: (c: CompteAlertes | null) => void, attenteReconstruction = 0): () => void {
    const arret = surChangement((tables, details) => {
      const touchees = TABLES_ALERTES.filter((t) => tables.has(t));
      if (touchees.length === 0) return;
      void this.lire(
        touchees.some((t) => !details.has(t)),
        onChange,
      ).catch(() => undefined);
    });
    let attente: ReturnType<typeof setTimeout> | undefined;
    const lecture = ++this.lecture;
    lireTalliesAlertesAccordees().then(
      (tally) => {
        if (this.arrete || lecture !== this.lecture) return;
        if (tally) {
          this.tally = tally;
          onChange(this.compte());
        } else {
          attente = setTimeout(() => void this.lire(false, onChange).catch(() => undefined), attenteReconstruction);
        }
      },
      () => undefined,
    );
    return () => {
      this.arrete = true;
      clearTimeout(attente);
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
