// The cash book summed up: its movements counted and added by month, and by
// day within each month, per status, type and channel. A report over 50,000
// movements reads a few thousand of these sums instead of the movements, and
// they change with each write, in its own transaction.
import { moduleParId } from './catalogue';
import type { FicheModule } from './catalogue-types';

export const TABLE_CAISSE = moduleParId('module5').table;

/** Bits of `GroupeCaisse.drapeaux`. */
export const DRAPEAU_FORMATION = 1;
export const DRAPEAU_EXEMPLE = 2;

/** A record's mode and samples mark, as `drapeaux` bits. */
export const drapeauxFiche = (f: FicheModule) => (f.est_formation === true ? DRAPEAU_FORMATION : 0) | (f.est_exemple === true ? DRAPEAU_EXEMPLE : 0);

/** Sums are whole ten-thousandths: taking a movement away leaves exactly what was there before it. */
export const ECHELLE_SOMMES = 10_000;

/**
 * Movements alike in everything the report tells apart. `periode` is a month
 * (AAAAMM) or a day (AAAAMMJJ); 0 for movements whose date does not read.
 */
export interface GroupeCaisse {
  drapeaux: number;
  periode: number;
  statut: string;
  type: string;
  canal: string;
  /** Movements whose amount reads, and their sum in ten-thousandths. */
  nombre: number;
  somme: number;
  /** Movements whose amount does not read (text, below zero). */
  invalides: number;
}

const chiffre = (t: string, i: number) => {
  const c = t.charCodeAt(i) - 48;
  return c >= 0 && c <= 9 ? c : -1000;
};

/**
 * JJ/MM/AAAA (a day that exists, years 1900 to 2100, as the date field checks)
 * as AAAAMMJJ; -1 otherwise. Read by character: a report parses 100,000 dates.
 */
export function lireJour(valeur: unknown): number {
  if (typeof valeur !== 'string') return -1;
  const t = valeur.length === 10 ? valeur : valeur.trim();
  if (t.length !== 10 || t.charCodeAt(2) !== 47 || t.charCodeAt(5) !== 47) return -1;
  const jour = chiffre(t, 0) * 10 + chiffre(t, 1);
  const mois = chiffre(t, 3) * 10 + chiffre(t, 4);
  const annee = chiffre(t, 6) * 1000 + chiffre(t, 7) * 100 + chiffre(t, 8) * 10 + chiffre(t, 9);
  if (jour < 1 || mois < 1 || mois > 12 || annee < 1900 || annee > 2100) return -1;
  const bissextile = (annee % 4 === 0 && annee % 100 !== 0) || annee % 400 === 0;
  const jours = mois === 2 ? (bissextile ? 29 : 28) : [4, 6, 9, 11].includes(mois) ? 30 : 31;
  return jour > jours ? -1 : annee * 10000 + mois * 100 + jour;
}

/**
 * An amount that can be added: a finite number, or a text that reads as one,
 * not below zero; nothing at all counts as 0. NaN for anything else, which is
 * set apart rather than added.
 */
export function montantAdditionnable(valeur: unknown): number {
  if (valeur === undefined || valeur === null || valeur === '') return 0;
  const n = typeof valeur === 'number' ? valeur : typeof valeur === 'string' && valeur.trim() !== '' ? Number(valeur) : NaN;
  return Number.isFinite(n) && n >= 0 ? n : NaN;
}

export const texteSansBlancs = (v: unknown) => (v === undefined || v === null ? '' : String(v).trim());

const SEPARATEUR = '\u0001';
const cleGroupe = (g: Omit<GroupeCaisse, 'nombre' | 'somme' | 'invalides'>) =>
  g.drapeaux + SEPARATEUR + g.periode + SEPARATEUR + g.statut + SEPARATEUR + g.type + SEPARATEUR + g.canal;

/** What a movement adds to its groups, read once. */
interface Mouvement {
  drapeaux: number;
  jour: number;
  statut: string;
  type: string;
  canal: string;
  somme: number;
}

function mouvement(f: FicheModule): Mouvement {
  const montant = montantAdditionnable(f.montant);
  return {
    drapeaux: drapeauxFiche(f),
    jour: lireJour(f.date_operation),
    statut: texteSansBlancs(f.statut),
    type: texteSansBlancs(f.type_operation),
    canal: texteSansBlancs(f.mode_paiement),
    somme: Number.isNaN(montant) ? NaN : Math.round(montant * ECHELLE_SOMMES),
  };
}

/** The month a day's groups are kept with; 0 for movements without a valid date. */
const moisDuJour = (jour: number) => (jour > 0 ? Math.floor(jour / 100) : 0);

/**
 * Groups by key: a month's month-wide groups, or its days'. Counts and sums
 * are added group to group, and a group that comes back to nothing is gone.
 */
export class GroupesCaisse {
  private readonly groupes = new Map<string, GroupeCaisse>();

  constructor(groupes: readonly GroupeCaisse[] = []) {
    for (const g of groupes) this.ajouter(g);
  }

  ajouter(ecart: GroupeCaisse): void {
    const cle = cleGroupe(ecart);
    const g = this.groupes.get(cle);
    if (!g) {
      this.groupes.set(cle, { ...ecart });
      return;
    }
    g.nombre += ecart.nombre;
    g.somme += ecart.somme;
    g.invalides += ecart.invalides;
    if (g.nombre === 0 && g.invalides === 0 && g.somme === 0) this.groupes.delete(cle);
  }

  /** Sums of stored movements: no count below zero, no sum without a movement. */
  get coherents(): boolean {
    for (const g of this.groupes.values()) if (g.nombre < 0 || g.invalides < 0 || (g.nombre === 0 && g.somme !== 0)) return false;
    return true;
  }

  get liste(): GroupeCaisse[] {
    return [...this.groupes.values()];
  }
}

/** The cash book's sums as a report reads them: every month's, and the days of the months asked. */
export interface CumulsCaisse {
  mois: readonly GroupeCaisse[];
  /** Day groups by month (AAAAMM); a month absent was not read. */
  jours: ReadonlyMap<number, readonly GroupeCaisse[]>;
}

/**
 * What writes change in the sums, month by month: `remplacer` for each stored
 * movement replaced by another (either may be absent). Counts may be below
 * zero here; they are differences until added to the stored sums.
 */
export class EcartsCaisse {
  readonly mois = new Map<number, GroupesCaisse>();
  readonly jours = new Map<number, GroupesCaisse>();

  private static ajouter(carte: Map<number, GroupesCaisse>, mois: number, g: GroupeCaisse): void {
    let groupes = carte.get(mois);
    if (!groupes) carte.set(mois, (groupes = new GroupesCaisse()));
    groupes.ajouter(g);
  }

  private compter(f: FicheModule | undefined, sens: 1 | -1): void {
    if (!f) return;
    const m = mouvement(f);
    const mois = moisDuJour(m.jour);
    const invalide = Number.isNaN(m.somme);
    const ecart = (periode: number): GroupeCaisse => ({
      drapeaux: m.drapeaux,
      periode,
      statut: m.statut,
      type: m.type,
      canal: m.canal,
      nombre: invalide ? 0 : sens,
      somme: invalide ? 0 : sens * m.somme,
      invalides: invalide ? sens : 0,
    });
    EcartsCaisse.ajouter(this.mois, mois, ecart(mois));
    if (m.jour > 0) EcartsCaisse.ajouter(this.jours, mois, ecart(m.jour));
  }

  remplacer(avant: FicheModule | undefined, apres: FicheModule | undefined): this {
    this.compter(avant, -1);
    this.compter(apres, 1);
    return this;
  }

  /** Movements added that were not stored before (a table read or restored whole). */
  ajouterFiches(fiches: readonly FicheModule[]): this {
    for (const f of fiches) this.compter(f, 1);
    return this;
  }

  get vide(): boolean {
    return this.mois.size === 0;
  }

  /** The sums of the movements added, every day included. */
  get cumuls(): CumulsCaisse {
    return {
      mois: [...this.mois.values()].flatMap((g) => g.liste),
      jours: new Map([...this.jours].map(([m, g]) => [m, g.liste])),
    };
  }
}

/** The sums of a list of movements, every day included (a collaborator's snapshot, tests). */
export function cumulsDeFiches(fiches: readonly FicheModule[]): CumulsCaisse {
  return new EcartsCaisse().ajouterFiches(fiches).cumuls;
}
