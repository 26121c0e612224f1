// The dashboard's two alerts summed up: open repairs counted by pick-up day,
// parts at or below their re-order threshold counted, per mode and apart for
// samples. Kept beside the records and changed with each write, so that a
// fresh start reads one row instead of every repair.
import { moduleParId } from './catalogue';
import type { FicheModule } from './catalogue-types';
import { STATUT_ANNULEE } from './catalogue-regles';
import { DRAPEAU_EXEMPLE, DRAPEAU_FORMATION, drapeauxFiche, lireJour, texteSansBlancs } from './cumulsCaisse';

export const TABLE_REPARATIONS = moduleParId('module1').table;
export const TABLE_PIECES = moduleParId('module3').table;
export const TABLES_ALERTES = [TABLE_REPARATIONS, TABLE_PIECES] as const;

export const STATUTS_CLOS = ['Restitué & Payé', 'Irréparable / Retour'] as const;

/** The pick-up day a repair can be late for; -1 once it is closed, cancelled, or has no valid day. */
export function retraitOuvert(statut: string, livraison: number): number {
  return statut === STATUT_ANNULEE || (STATUTS_CLOS as readonly string[]).includes(statut) ? -1 : livraison;
}

export function jourRetraitOuvert(f: FicheModule): number {
  return retraitOuvert(texteSansBlancs(f.statut), lireJour(f.date_livraison));
}

export function retardSelonJour(retrait: number, aujourdhui: number): boolean {
  return retrait > 0 && retrait < aujourdhui;
}

/** Stock at or below its re-order threshold, whatever its status; null when the figures do not read. */
export function manquePiece(f: FicheModule): number | null {
  const quantite = Number(f.quantite);
  const seuil = Number(f.seuil_alerte);
  if (!Number.isFinite(quantite) || !Number.isFinite(seuil) || texteSansBlancs(f.seuil_alerte) === '' || texteSansBlancs(f.quantite) === '') return null;
  return quantite <= seuil ? seuil - quantite : null;
}

/** One table's records of one kind (mode and samples, as `drapeaux`). */
export interface CumulAlertes {
  nombre: number;
  /** Parts to order. */
  aCommander: number;
  /** Open repairs by pick-up day (AAAAMMJJ). */
  retraits: Record<number, number>;
}

/** By table, then by `drapeaux`. */
export type TallyAlertes = Record<string, Record<number, CumulAlertes>>;

export interface CompteAlertes {
  retard: number;
  aCommander: number;
}

const vide = (): CumulAlertes => ({ nombre: 0, aCommander: 0, retraits: {} });

/**
 * What writes change in the tallies: `remplacer` for each stored record
 * replaced by another (either may be absent), `poser` for a table replaced
 * whole. Figures here are differences until added to the stored row.
 */
export class EcartsAlertes {
  readonly ecarts: TallyAlertes = {};
  /** Tables replaced whole: their tallies, in place of the stored ones. */
  readonly poses: TallyAlertes = {};

  private static compter(tally: TallyAlertes, table: string, f: FicheModule | undefined, sens: 1 | -1): void {
    if (!f) return;
    const parDrapeaux = (tally[table] ??= {});
    const c = (parDrapeaux[drapeauxFiche(f)] ??= vide());
    c.nombre += sens;
    if (table === TABLE_REPARATIONS) {
      const jour = jourRetraitOuvert(f);
      if (jour > 0) c.retraits[jour] = (c.retraits[jour] ?? 0) + sens;
    } else if (manquePiece(f) !== null) {
      c.aCommander += sens;
    }
  }

  remplacer(table: string, avant: FicheModule | undefined, apres: FicheModule | undefined): this {
    if (!(TABLES_ALERTES as readonly string[]).includes(table)) return this;
    EcartsAlertes.compter(this.ecarts, table, avant, -1);
    EcartsAlertes.compter(this.ecarts, table, apres, 1);
    return this;
  }

  poser(table: string, fiches: readonly FicheModule[]): this {
    if (!(TABLES_ALERTES as readonly string[]).includes(table)) return this;
    delete this.ecarts[table];
    this.poses[table] = {};
    for (const f of fiches) EcartsAlertes.compter(this.poses, table, f, 1);
    return this;
  }

  get vide(): boolean {
    return Object.keys(this.ecarts).length === 0 && Object.keys(this.poses).length === 0;
  }
}

/** The tallies of whole tables (a rebuild, a collaborator's snapshot, tests). */
export function tallyDeFiches(tables: Readonly<Record<string, readonly FicheModule[] | undefined>>): TallyAlertes {
  const e = new EcartsAlertes();
  for (const t of TABLES_ALERTES) e.poser(t, tables[t] ?? []);
  return ajouterEcarts({}, e) ?? {};
}

/**
 * The stored tallies with the differences added, in place: `stocke` is a row
 * just read (or a new object), never shared. Null when a figure would fall
 * below zero (the row was wrong already); `stocke` is then to be dropped.
 * Emptied kinds, days and tables go, so that equal tallies are equal objects.
 */
export function ajouterEcarts(stocke: TallyAlertes, e: EcartsAlertes): TallyAlertes | null {
  const resultat = stocke;
  for (const [table, parDrapeaux] of Object.entries(e.poses)) resultat[table] = parDrapeaux;
  for (const [table, parDrapeaux] of Object.entries(e.ecarts)) {
    const cible = (resultat[table] ??= {});
    for (const [cle, ecart] of Object.entries(parDrapeaux)) {
      const c = (cible[Number(cle)] ??= vide());
      c.nombre += ecart.nombre;
      c.aCommander += ecart.aCommander;
      for (const [jour, n] of Object.entries(ecart.retraits)) {
        const total = (c.retraits[Number(jour)] ?? 0) + n;
        if (total < 0) return null;
        if (total === 0) delete c.retraits[Number(jour)];
        else c.retraits[Number(jour)] = total;
      }
      if (c.nombre < 0 || c.aCommander < 0) return null;
      if (c.nombre === 0) delete cible[Number(cle)];
    }
  }
  for (const table of Object.keys(resultat)) if (Object.keys(resultat[table]).length === 0) delete resultat[table];
  return resultat;
}

/** Records of one mode a table's tallies hold, samples included: they must be the table's record count. */
export function effectifAlertes(tally: TallyAlertes, table: string, formation: boolean): number {
  let n = 0;
  for (const [cle, c] of Object.entries(tally[table] ?? {})) if (((Number(cle) & DRAPEAU_FORMATION) !== 0) === formation) n += c.nombre;
  return n;
}

/**
 * The alert counts of a mode on a day. Samples count only while the table
 * holds nothing else of that mode, as in the report.
 */
export function compteDesTallies(tally: TallyAlertes, formation: boolean, aujourdhui: number): CompteAlertes {
  const retenu = (table: string): CumulAlertes => {
    const mode = formation ? DRAPEAU_FORMATION : 0;
    const reelles = tally[table]?.[mode];
    return reelles && reelles.nombre > 0 ? reelles : (tally[table]?.[mode | DRAPEAU_EXEMPLE] ?? vide());
  };
  let retard = 0;
  for (const [jour, n] of Object.entries(retenu(TABLE_REPARATIONS).retraits)) if (retardSelonJour(Number(jour), aujourdhui)) retard += n;
  return { retard, aCommander: retenu(TABLE_PIECES).aCommander };
}
