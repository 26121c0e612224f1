// The shop's report over a period: plain figures from the modules' records, one
// pass over each table. Anything a figure cannot use (a date that does not
// exist, an amount that is text or below zero, a cancelled record) is counted
// apart, never dropped silently and never turned into NaN.
import {
  DRAPEAU_EXEMPLE,
  DRAPEAU_FORMATION,
  ECHELLE_SOMMES,
  EcartsCaisse,
  cumulsDeFiches,
  STATUT_ANNULEE,
  STATUTS_CLOS,
  jourRetraitOuvert,
  lireJour,
  manquePiece,
  moduleParId,
  montantAdditionnable,
  normaliserTexte,
  retardSelonJour,
  retraitOuvert,
  texteSansBlancs as texte,
  type CumulsCaisse,
  type FicheModule,
  type GroupeCaisse,
} from '../records';
import { moisDe, serieJour, type Periode } from './periode';

export const REPARATIONS = moduleParId('module1');
export const RECONDITIONNES = moduleParId('module2');
export const PIECES = moduleParId('module3');
export const CAISSE = moduleParId('module5');

export const TYPES_RECETTE = ['Encaissement réparation', 'Vente appareil reconditionné', 'Acompte client reçu'] as const;
export const TYPES_DEPENSE = ['Achat pièces détachées', 'Achat appareil à reconditionner', 'Loyer / Électricité / Outillage'] as const;
export const STATUT_EN_ATTENTE = 'En attente retrait';
export { STATUTS_CLOS, jourRetraitOuvert, manquePiece, retardSelonJour };
export const STATUT_VITRINE = 'Disponible vitrine';
export const STATUT_VENDU = 'Vendu & Garanti 3 mois';
export const LIBELLE_AUTRE = 'Autre';
const options = (module: typeof REPARATIONS, cle: string): readonly string[] => module.champs.find((c) => c.cle === cle)?.options ?? [];
const STATUTS_REPARATION = options(REPARATIONS, 'statut');

export const TRANCHES_ANCIENNETE = ['0–30 jours', '31–90 jours', 'Plus de 90 jours'] as const;

export type TablesRapport = Readonly<Record<string, readonly FicheModule[] | undefined>>;

/** A record the report lists; a click opens its detail. */
export interface LigneRapport {
  moduleId: string;
  fiche: FicheModule;
  reference: string;
  libelle: string;
  /** An amount, or for a part to order the quantity missing. */
  montant?: number;
  detail?: string;
}

/** Records set apart from the figures, and why. */
export interface Apart {
  sansDate: number;
  montantsInvalides: number;
  annulees: number;
}

export interface RapportAtelier {
  periode: Periode;
  mois: number[];
  caisse: {
    parMois: { mois: number; recettes: number; depenses: number; net: number }[];
    totalRecettes: number;
    totalDepenses: number;
    resultatNet: number;
    parCanal: { canal: string; recettes: number; depenses: number }[];
    autres: { type: string; nombre: number; montant: number }[];
    enAttente: { nombre: number; montant: number };
    apart: Apart;
  };
  reparations: {
    parMois: { mois: number; nombre: number }[];
    nombre: number;
    parStatut: { libelle: string; nombre: number }[];
    parIntervention: { libelle: string; nombre: number }[];
    facture: number;
    encaisse: number;
    resteDu: number;
    anciennete: { tranche: string; nombre: number; montant: number }[];
    plusGrandsSoldes: LigneRapport[];
    /** As of today, whatever the period. */
    enRetard: LigneRapport[];
    apart: Apart;
  };
  reconditionnes: {
    /** As of today, whatever the period. */
    valeurVitrine: number;
    nombreVitrine: number;
    vendus: LigneRapport[];
    margeTotale: number;
    apart: Apart;
  };
  pieces: {
    /** As of today, whatever the period. */
    aCommander: LigneRapport[];
    parFamille: { famille: string; nombre: number; valeur: number }[];
    valeurTotale: number;
  };
  clients: { top: { nom: string; montant: number; tickets: number }[] };
}

/**
 * The records of one mode; sample records only when the module holds nothing
 * else (a new shop trying the product sees its samples, a working one its work).
 */
const retenues = new WeakMap<readonly FicheModule[], Map<boolean, FicheModule[]>>();

export function fichesRetenues(fiches: readonly FicheModule[] | undefined, formation: boolean): FicheModule[] {
  if (!fiches) return [];
  let parMode = retenues.get(fiches);
  if (!parMode) retenues.set(fiches, (parMode = new Map()));
  let r = parMode.get(formation);
  if (!r) parMode.set(formation, (r = retenir(fiches, formation)));
  return r;
}

function retenir(fiches: readonly FicheModule[], formation: boolean): FicheModule[] {
  const dumode: FicheModule[] = [];
  let reelles = false;
  for (const f of fiches) {
    if ((f.est_formation === true) !== formation) continue;
    dumode.push(f);
    if (f.est_exemple !== true) reelles = true;
  }
  return reelles ? dumode.filter((f) => f.est_exemple !== true) : dumode;
}

/**
 * What the report reads of each record, worked out once per stored version:
 * kept copies and snapshots keep a record's object until it changes, so a new
 * period or a second visit only adds numbers up again.
 */
interface ResumeReparation {
  depot: number;
  livraison: number;
  statut: string;
  total: number;
  verse: number;
  reste: number;
  /** Worked out when a report first groups this record's customer: only the period's records need it. */
  client?: string;
  intervention: string;
}
const resumesReparations = new WeakMap<FicheModule, ResumeReparation>();

function resumeReparation(f: FicheModule): ResumeReparation {
  let r = resumesReparations.get(f);
  if (!r) {
    const depot = lireJour(f.date_depot);
    r = {
      depot,
      livraison: lireJour(f.date_livraison),
      statut: texte(f.statut),
      total: montantAdditionnable(f.montant_total),
      verse: montantAdditionnable(f.montant_verse),
      reste: montantAdditionnable(f.reste_a_payer),
      intervention: texte(f.type_panne) || '(non précisée)',
    };
    resumesReparations.set(f, r);
  }
  return r;
}

/**
 * The cash book's sums of a list of movements (a collaborator's snapshot),
 * worked out once per list; the owner's come from the store.
 */
const cumulsDesListes = new WeakMap<readonly FicheModule[], CumulsCaisse>();

/** Whether the tables are ready for a report already (a second visit on unchanged tables). */
export function rapportPret(tables: TablesRapport, formation: boolean, aujourdhui: number): boolean {
  const reparations = tables[REPARATIONS.table];
  const caisse = tables[CAISSE.table];
  if (!reparations) return false;
  const r = retenues.get(reparations)?.get(formation);
  return !!r && indexReparations.has(r) && retards.get(r)?.jour === aujourdhui && (!caisse || cumulsDesListes.has(caisse));
}

/** Work done between two yields to the page: a frame still comes every 16 ms or so. */
const TRAVAIL_MS = 8;

/**
 * Works out the summaries of the tables' records a slice at a time, so that a
 * first report over 100,000 records never holds the page's thread for long.
 * The slices are short and the page gets its turn once about TRAVAIL_MS of
 * them have run, not after each: a yield costs WebKit some 5 ms on its own.
 * Resolves false when `continuer` said to stop.
 */
export async function preparerRapport(
  tables: TablesRapport,
  formation: boolean,
  aujourdhui: number,
  continuer: () => boolean,
  taille = 1000,
): Promise<boolean> {
  let debut = performance.now();
  const pause = async () => {
    if (performance.now() - debut < TRAVAIL_MS) return continuer();
    await new Promise((r) => setTimeout(r, 0));
    debut = performance.now();
    return continuer();
  };
  const caisse = tables[CAISSE.table];
  const sommes = caisse && !cumulsDesListes.has(caisse) ? new EcartsCaisse() : null;
  const travaux: [readonly FicheModule[], (f: FicheModule) => unknown][] = [[tables[REPARATIONS.table] ?? [], resumeReparation]];
  if (caisse && sommes) travaux.push([caisse, (f) => sommes.remplacer(undefined, f)]);
  for (const [fiches, resumer] of travaux) {
    for (let i = 0; i < fiches.length; i += taille) {
      const fin = Math.min(fiches.length, i + taille);
      for (let j = i; j < fin; j++) resumer(fiches[j]);
      if (!(await pause())) return false;
    }
  }
  if (caisse && sommes) cumulsDesListes.set(caisse, sommes.cumuls);
  // Then the order by day and today's overdue list, each a step of its own.
  const reparations = fichesRetenues(tables[REPARATIONS.table], formation);
  if (!(await pause())) return false;
  parJour(indexReparations, reparations, (f) => resumeReparation(f).depot);
  if (!(await pause())) return false;
  enRetardDe(reparations, aujourdhui);
  await new Promise((r) => setTimeout(r, 0));
  return continuer();
}

/**
 * A table's records in the order of their day, the days beside them: a period
 * is then a slice found by two binary searches, and a month's report reads a
 * month's records, not the shop's whole history.
 */
interface ParJour {
  jours: Int32Array;
  fiches: FicheModule[];
  sansDate: number;
}

/** Positions below this fit beside a day (AAAAMMJJ) in one exact number. */
const POSITIONS = 2 ** 24;

function indexer(fiches: readonly FicheModule[], jourDe: (f: FicheModule) => number): ParJour {
  if (fiches.length >= POSITIONS) return indexerParObjets(fiches, jourDe);
  // Day and position packed in one number, sorted natively: the same order as
  // a stable sort by day, in a tenth of the time of sorting 50,000 objects.
  const cles = new Float64Array(fiches.length);
  let n = 0;
  let sansDate = 0;
  for (let i = 0; i < fiches.length; i++) {
    const jour = jourDe(fiches[i]);
    if (jour < 0) sansDate++;
    else cles[n++] = jour * POSITIONS + i;
  }
  const triees = cles.subarray(0, n).sort();
  const jours = new Int32Array(n);
  const rangees: FicheModule[] = new Array(n);
  for (let k = 0; k < n; k++) {
    const jour = Math.floor(triees[k] / POSITIONS);
    jours[k] = jour;
    rangees[k] = fiches[triees[k] - jour * POSITIONS];
  }
  return { jours, fiches: rangees, sansDate };
}

function indexerParObjets(fiches: readonly FicheModule[], jourDe: (f: FicheModule) => number): ParJour {
  const dates: { jour: number; fiche: FicheModule }[] = [];
  let sansDate = 0;
  for (const f of fiches) {
    const jour = jourDe(f);
    if (jour < 0) sansDate++;
    else dates.push({ jour, fiche: f });
  }
  dates.sort((a, b) => a.jour - b.jour);
  return { jours: Int32Array.from(dates, (d) => d.jour), fiches: dates.map((d) => d.fiche), sansDate };
}

const indexReparations = new WeakMap<readonly FicheModule[], ParJour>();

function parJour(cache: WeakMap<readonly FicheModule[], ParJour>, fiches: readonly FicheModule[], jourDe: (f: FicheModule) => number): ParJour {
  let ix = cache.get(fiches);
  if (!ix) cache.set(fiches, (ix = indexer(fiches, jourDe)));
  return ix;
}

/** First position whose day is at least `jour`. */
function premierAuMoins(jours: Int32Array, jour: number): number {
  let bas = 0;
  let haut = jours.length;
  while (bas < haut) {
    const m = (bas + haut) >> 1;
    if (jours[m] < jour) bas = m + 1;
    else haut = m;
  }
  return bas;
}

function tranche(ix: ParJour, p: Periode): FicheModule[] {
  return ix.fiches.slice(premierAuMoins(ix.jours, p.du), premierAuMoins(ix.jours, p.au + 1));
}

export function estEnRetard(f: FicheModule, aujourdhui: number): boolean {
  return retardSelonJour(jourRetraitOuvert(f), aujourdhui);
}

function ligne(moduleId: string, f: FicheModule, reference: string, libelle: string, montant?: number, detail?: string): LigneRapport {
  const l: LigneRapport = { moduleId, fiche: f, reference, libelle };
  if (montant !== undefined) l.montant = montant;
  if (detail !== undefined) l.detail = detail;
  return l;
}

/** Keeps the `n` largest by `montant`, largest first, without sorting everything. */
function garderPlusGrands(haut: LigneRapport[], l: LigneRapport, n: number): void {
  const m = l.montant ?? 0;
  if (haut.length === n && m <= (haut[n - 1].montant ?? 0)) return;
  let i = haut.length;
  while (i > 0 && (haut[i - 1].montant ?? 0) < m) i--;
  haut.splice(i, 0, l);
  if (haut.length > n) haut.pop();
}

function compter(carte: Map<string, number>, cle: string, n = 1): void {
  carte.set(cle, (carte.get(cle) ?? 0) + n);
}

function rangs(carte: Map<string, number>, ordre: readonly string[] = []): { libelle: string; nombre: number }[] {
  const connus = ordre.filter((c) => carte.has(c)).map((libelle) => ({ libelle, nombre: carte.get(libelle) ?? 0 }));
  const autres = [...carte.entries()].filter(([c]) => !ordre.includes(c)).sort((a, b) => b[1] - a[1]).map(([libelle, nombre]) => ({ libelle, nombre }));
  return [...connus, ...autres];
}


/**
 * The months a period takes only part of (a custom period's first and last):
 * their day groups are read, the month-wide ones serve the others.
 */
export function moisCoupes(p: Periode): number[] {
  const premier = Math.floor(p.du / 100);
  const dernier = Math.floor(p.au / 100);
  const fin = new Date(Date.UTC(Math.floor(dernier / 100), dernier % 100, 0)).getUTCDate();
  const coupes = new Set<number>();
  if (p.du % 100 !== 1) coupes.add(premier);
  if (p.au % 100 !== fin) coupes.add(dernier);
  return [...coupes];
}

/**
 * The groups a report of this mode adds up: sample movements only when the
 * mode holds nothing else, as for the other tables' records.
 */
function groupesRetenus(c: CumulsCaisse, formation: boolean): (g: GroupeCaisse) => boolean {
  const duMode = (g: GroupeCaisse) => ((g.drapeaux & DRAPEAU_FORMATION) !== 0) === formation;
  const reelles = c.mois.some((g) => duMode(g) && (g.drapeaux & DRAPEAU_EXEMPLE) === 0);
  return (g) => duMode(g) && (!reelles || (g.drapeaux & DRAPEAU_EXEMPLE) === 0);
}

function rapportCaisse(c: CumulsCaisse, formation: boolean, p: Periode, mois: number[]): RapportAtelier['caisse'] {
  const index = new Map(mois.map((m, i) => [m, i]));
  const parMois = mois.map((m) => ({ mois: m, recettes: 0, depenses: 0, net: 0 }));
  const canaux = new Map<string, { canal: string; recettes: number; depenses: number }>();
  const autres = new Map<string, { type: string; nombre: number; montant: number }>();
  const enAttente = { nombre: 0, montant: 0 };
  const apart: Apart = { sansDate: 0, montantsInvalides: 0, annulees: 0 };
  const retenu = groupesRetenus(c, formation);
  const coupes = new Set(moisCoupes(p));
  const premier = Math.floor(p.du / 100);
  const dernier = Math.floor(p.au / 100);
  const groupes: GroupeCaisse[] = [];
  for (const g of c.mois) {
    if (!retenu(g)) continue;
    if (g.periode === 0) apart.sansDate += g.nombre + g.invalides;
    else if (g.periode >= premier && g.periode <= dernier && !coupes.has(g.periode)) groupes.push(g);
  }
  for (const m of coupes) for (const g of c.jours.get(m) ?? []) if (retenu(g) && g.periode >= p.du && g.periode <= p.au) groupes.push(g);
  // Sums stay whole ten-thousandths until the end.
  for (const g of groupes) {
    if (g.statut === STATUT_ANNULEE) {
      apart.annulees += g.nombre + g.invalides;
      continue;
    }
    apart.montantsInvalides += g.invalides;
    if (g.nombre === 0) continue;
    const { statut, type, somme } = g;
    if (statut === STATUT_EN_ATTENTE) {
      enAttente.nombre += g.nombre;
      enAttente.montant += somme;
      continue;
    }
    const recette = (TYPES_RECETTE as readonly string[]).includes(type);
    const depense = !recette && (TYPES_DEPENSE as readonly string[]).includes(type);
    if (!recette && !depense) {
      const a = autres.get(type) ?? { type: type || '(sans type)', nombre: 0, montant: 0 };
      a.nombre += g.nombre;
      a.montant += somme;
      autres.set(type, a);
      continue;
    }
    const m = parMois[index.get(g.periode > 999_999 ? Math.floor(g.periode / 100) : g.periode) ?? -1];
    const nomCanal = g.canal || '(sans canal)';
    const canal = canaux.get(nomCanal) ?? { canal: nomCanal, recettes: 0, depenses: 0 };
    canaux.set(nomCanal, canal);
    if (recette) {
      m.recettes += somme;
      canal.recettes += somme;
    } else {
      m.depenses += somme;
      canal.depenses += somme;
    }
  }
  const unites = (v: number) => v / ECHELLE_SOMMES;
  let totalRecettes = 0;
  let totalDepenses = 0;
  for (const m of parMois) {
    totalRecettes += m.recettes;
    totalDepenses += m.depenses;
    m.net = unites(m.recettes - m.depenses);
    m.recettes = unites(m.recettes);
    m.depenses = unites(m.depenses);
  }
  for (const canal of canaux.values()) {
    canal.recettes = unites(canal.recettes);
    canal.depenses = unites(canal.depenses);
  }
  for (const a of autres.values()) a.montant = unites(a.montant);
  enAttente.montant = unites(enAttente.montant);
  const ordreCanaux = options(CAISSE, 'mode_paiement');
  const parCanal = [...canaux.values()].sort((a, b) => {
    const ia = ordreCanaux.indexOf(a.canal);
    const ib = ordreCanaux.indexOf(b.canal);
    return (ia < 0 ? 99 : ia) - (ib < 0 ? 99 : ib) || a.canal.localeCompare(b.canal);
  });
  return {
    parMois,
    totalRecettes: unites(totalRecettes),
    totalDepenses: unites(totalDepenses),
    resultatNet: unites(totalRecettes - totalDepenses),
    parCanal,
    autres: [...autres.values()].sort((a, b) => b.montant - a.montant),
    enAttente,
    apart,
  };
}

const retards = new WeakMap<readonly FicheModule[], { jour: number; lignes: LigneRapport[] }>();

/**
 * An overdue repair as the list shows it, its texts read from the record when
 * shown: a shop's list can run to tens of thousands, and a screen shows fifty.
 */
class LigneRetard implements LigneRapport {
  readonly moduleId = REPARATIONS.id;
  constructor(readonly fiche: FicheModule) {}
  get reference(): string {
    return texte(this.fiche.numero_fiche);
  }
  get libelle(): string {
    return texte(this.fiche.nom_client);
  }
}

/** Overdue as of today, whatever the period: worked out once a day per state of the table. */
function enRetardDe(fiches: readonly FicheModule[], aujourdhui: number): LigneRapport[] {
  const deja = retards.get(fiches);
  if (deja && deja.jour === aujourdhui) return deja.lignes;
  const ouverts = fiches.filter((f) => {
    const { statut, livraison } = resumeReparation(f);
    return retardSelonJour(retraitOuvert(statut, livraison), aujourdhui);
  });
  // The oldest pick-up first, by the same sort as the order by day.
  const triees: LigneRapport[] = indexer(ouverts, (f) => resumeReparation(f).livraison).fiches.map((f) => new LigneRetard(f));
  retards.set(fiches, { jour: aujourdhui, lignes: triees });
  return triees;
}

function rapportReparations(fiches: readonly FicheModule[], ix: ParJour, p: Periode, mois: number[], aujourdhui: number): RapportAtelier['reparations'] {
  const index = new Map(mois.map((m, i) => [m, i]));
  const parMois = mois.map((m) => ({ mois: m, nombre: 0 }));
  const statuts = new Map<string, number>();
  const interventions = new Map<string, number>();
  const anciennete = TRANCHES_ANCIENNETE.map((tranche) => ({ tranche, nombre: 0, montant: 0 }));
  const soldes: LigneRapport[] = [];
  const apart: Apart = { sansDate: ix.sansDate, montantsInvalides: 0, annulees: 0 };
  let facture = 0;
  let encaisse = 0;
  let resteDu = 0;
  let nombre = 0;
  const connus = STATUTS_REPARATION;
  const serieAujourdhui = serieJour(aujourdhui);
  for (const f of tranche(ix, p)) {
    const { depot: jour, statut, total, verse, reste, intervention } = resumeReparation(f);
    // The status as the split by status shows it: one of the catalogue's, "Annulée", or "Autre".
    const groupe = STATUTS_REPARATION.includes(statut) || statut === STATUT_ANNULEE ? statut : LIBELLE_AUTRE;
    nombre++;
    parMois[index.get(Math.floor(jour / 100)) ?? -1].nombre++;
    compter(statuts, groupe);
    compter(interventions, intervention);
    if (statut === STATUT_ANNULEE) {
      apart.annulees++;
      continue;
    }
    if (Number.isNaN(total) || Number.isNaN(verse) || Number.isNaN(reste)) {
      apart.montantsInvalides++;
      continue;
    }
    facture += total;
    encaisse += verse;
    resteDu += reste;
    if (reste > 0) {
      const age = serieAujourdhui - serieJour(jour);
      const t = anciennete[age <= 30 ? 0 : age <= 90 ? 1 : 2];
      t.nombre++;
      t.montant += reste;
      if (soldes.length < 10 || reste > (soldes[9].montant ?? 0)) garderPlusGrands(soldes, ligne(REPARATIONS.id, f, texte(f.numero_fiche), texte(f.nom_client), reste), 10);
    }
  }
  return {
    parMois,
    nombre,
    parStatut: rangs(statuts, [...connus, STATUT_ANNULEE]),
    parIntervention: rangs(interventions, options(REPARATIONS, 'type_panne')),
    facture,
    encaisse,
    resteDu,
    anciennete,
    plusGrandsSoldes: soldes,
    enRetard: enRetardDe(fiches, aujourdhui),
    apart,
  };
}

function rapportReconditionnes(fiches: readonly FicheModule[], p: Periode): RapportAtelier['reconditionnes'] {
  let valeurVitrine = 0;
  let nombreVitrine = 0;
  let margeTotale = 0;
  const vendus: LigneRapport[] = [];
  const apart: Apart = { sansDate: 0, montantsInvalides: 0, annulees: 0 };
  for (const f of fiches) {
    const statut = texte(f.statut);
    const total = montantAdditionnable(f.montant_total);
    if (statut === STATUT_VITRINE && !Number.isNaN(total)) {
      valeurVitrine += total;
      nombreVitrine++;
    }
    if (statut !== STATUT_VENDU) continue;
    const jour = lireJour(f.date_entree);
    if (jour < 0) {
      apart.sansDate++;
      continue;
    }
    if (jour < p.du || jour > p.au) continue;
    const achat = montantAdditionnable(f.prix_achat);
    if (Number.isNaN(total) || Number.isNaN(achat)) {
      apart.montantsInvalides++;
      continue;
    }
    const marge = total - achat;
    margeTotale += marge;
    vendus.push(ligne(RECONDITIONNES.id, f, texte(f.code_appareil), texte(f.modele_stockage), marge, `Vendu ${texte(f.montant_total)}`));
  }
  vendus.sort((a, b) => (b.montant ?? 0) - (a.montant ?? 0));
  return { valeurVitrine, nombreVitrine, vendus, margeTotale, apart };
}

const etatsPieces = new WeakMap<readonly FicheModule[], RapportAtelier['pieces']>();

/** The stock as it stands, whatever the period: worked out once per state of the table. */
function rapportPieces(fiches: readonly FicheModule[]): RapportAtelier['pieces'] {
  let r = etatsPieces.get(fiches);
  if (!r) etatsPieces.set(fiches, (r = etatPieces(fiches)));
  return r;
}

function etatPieces(fiches: readonly FicheModule[]): RapportAtelier['pieces'] {
  const aCommander: LigneRapport[] = [];
  const familles = new Map<string, { famille: string; nombre: number; valeur: number }>();
  for (const f of fiches) {
    const manque = manquePiece(f);
    if (manque !== null) {
      aCommander.push(ligne(PIECES.id, f, texte(f.code_piece), texte(f.designation), manque, `Stock ${texte(f.quantite)} / seuil ${texte(f.seuil_alerte)}`));
    }
    const valeur = montantAdditionnable(f.montant_total);
    if (Number.isNaN(valeur)) continue;
    const nom = texte(f.categorie) || LIBELLE_AUTRE;
    const famille = familles.get(nom) ?? { famille: nom, nombre: 0, valeur: 0 };
    famille.nombre++;
    famille.valeur += valeur;
    familles.set(nom, famille);
  }
  aCommander.sort((a, b) => (b.montant ?? 0) - (a.montant ?? 0) || a.reference.localeCompare(b.reference));
  const parFamille = [...familles.values()].sort((a, b) => b.valeur - a.valeur);
  return { aCommander, parFamille, valeurTotale: parFamille.reduce((s, f) => s + f.valeur, 0) };
}

/** Names compared without case, accents or surrounding and repeated blanks. */
export function cleClient(nom: unknown): string {
  return normaliserTexte(texte(nom)).replace(/\s+/g, ' ').trim();
}

function rapportClients(ix: ParJour, p: Periode): RapportAtelier['clients'] {
  const clients = new Map<string, { nom: string; montant: number; tickets: number }>();
  for (const f of tranche(ix, p)) {
    const r = resumeReparation(f);
    const { statut, total: montant } = r;
    const cle = (r.client ??= cleClient(f.nom_client));
    if (statut === STATUT_ANNULEE || !cle || Number.isNaN(montant)) continue;
    const c = clients.get(cle) ?? { nom: texte(f.nom_client).replace(/\s+/g, ' '), montant: 0, tickets: 0 };
    c.montant += montant;
    c.tickets++;
    clients.set(cle, c);
  }
  return { top: [...clients.values()].sort((a, b) => b.montant - a.montant || b.tickets - a.tickets).slice(0, 10) };
}

/**
 * The report over a period. The cash book comes as its sums (the owner's,
 * from the store, with the day groups of the months the period cuts), or
 * from the tables' own movements (a collaborator's snapshot).
 */
export function construireRapport(tables: TablesRapport, periode: Periode, formation: boolean, aujourdhui: number, cumuls?: CumulsCaisse): RapportAtelier {
  const mois = moisDe(periode);
  const de = (module: typeof REPARATIONS) => fichesRetenues(tables[module.table], formation);
  const reparations = de(REPARATIONS);
  const ixReparations = parJour(indexReparations, reparations, (f) => resumeReparation(f).depot);
  return {
    periode,
    mois,
    caisse: rapportCaisse(cumuls ?? cumulsDeListe(tables[CAISSE.table] ?? []), formation, periode, mois),
    reparations: rapportReparations(reparations, ixReparations, periode, mois, aujourdhui),
    reconditionnes: rapportReconditionnes(de(RECONDITIONNES), periode),
    pieces: rapportPieces(de(PIECES)),
    clients: rapportClients(ixReparations, periode),
  };
}

function cumulsDeListe(fiches: readonly FicheModule[]): CumulsCaisse {
  let c = cumulsDesListes.get(fiches);
  if (!c) cumulsDesListes.set(fiches, (c = cumulsDeFiches(fiches)));
  return c;
}

/** The tables whose records the report reads; the cash book's only in a snapshot. */
export const TABLES_RAPPORT = [REPARATIONS, RECONDITIONNES, PIECES].map((m) => m.table);
