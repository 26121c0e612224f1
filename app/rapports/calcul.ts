// The shop's report over a period: plain figures from the modules' records, one
// pass over each table. Anything a figure cannot use (a date that does not
// exist, an amount that is text or below zero, a cancelled record) is counted
// apart, never dropped silently and never turned into NaN.
import { STATUT_ANNULEE, moduleParId, normaliserTexte, type FicheModule } from '../records';
import { joursEntre, lireJour, moisDe, type Periode } from './periode';

export const REPARATIONS = moduleParId('module1');
export const RECONDITIONNES = moduleParId('module2');
export const PIECES = moduleParId('module3');
export const CAISSE = moduleParId('module5');

export const TYPES_RECETTE = ['Encaissement réparation', 'Vente appareil reconditionné', 'Acompte client reçu'] as const;
export const TYPES_DEPENSE = ['Achat pièces détachées', 'Achat appareil à reconditionner', 'Loyer / Électricité / Outillage'] as const;
export const STATUT_EN_ATTENTE = 'En attente retrait';
export const STATUTS_CLOS = ['Restitué & Payé', 'Irréparable / Retour'] as const;
export const STATUT_VITRINE = 'Disponible vitrine';
export const STATUT_VENDU = 'Vendu & Garanti 3 mois';
export const LIBELLE_AUTRE = 'Autre';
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
 * An amount the report can add: a finite number, or a text that reads as one,
 * not below zero; nothing at all counts as 0. NaN for anything else, which the
 * report sets apart rather than adding.
 */
export function montantRapport(valeur: unknown): number {
  if (valeur === undefined || valeur === null || valeur === '') return 0;
  const n = typeof valeur === 'number' ? valeur : typeof valeur === 'string' && valeur.trim() !== '' ? Number(valeur) : NaN;
  return Number.isFinite(n) && n >= 0 ? n : NaN;
}

const texte = (v: unknown) => (v === undefined || v === null ? '' : String(v).trim());

/**
 * The records of one mode; sample records only when the module holds nothing
 * else (a new shop trying the product sees its samples, a working one its work).
 */
export function fichesRetenues(fiches: readonly FicheModule[] | undefined, formation: boolean): FicheModule[] {
  const dumode: FicheModule[] = [];
  let reelles = false;
  for (const f of fiches ?? []) {
    if ((f.est_formation === true) !== formation) continue;
    dumode.push(f);
    if (f.est_exemple !== true) reelles = true;
  }
  return reelles ? dumode.filter((f) => f.est_exemple !== true) : dumode;
}

export function estEnRetard(f: FicheModule, aujourdhui: number): boolean {
  const statut = texte(f.statut);
  if (statut === STATUT_ANNULEE || (STATUTS_CLOS as readonly string[]).includes(statut)) return false;
  const retrait = lireJour(f.date_livraison);
  return retrait > 0 && retrait < aujourdhui;
}

/** Stock at or below its re-order threshold, whatever its status; null when the figures do not read. */
export function manquePiece(f: FicheModule): number | null {
  const quantite = Number(f.quantite);
  const seuil = Number(f.seuil_alerte);
  if (!Number.isFinite(quantite) || !Number.isFinite(seuil) || texte(f.seuil_alerte) === '' || texte(f.quantite) === '') return null;
  return quantite <= seuil ? seuil - quantite : null;
}

const ligne = (moduleId: string, f: FicheModule, reference: string, libelle: string, montant?: number, detail?: string): LigneRapport => ({
  moduleId,
  fiche: f,
  reference,
  libelle,
  ...(montant !== undefined ? { montant } : {}),
  ...(detail !== undefined ? { detail } : {}),
});

function compter(carte: Map<string, number>, cle: string, n = 1): void {
  carte.set(cle, (carte.get(cle) ?? 0) + n);
}

function rangs(carte: Map<string, number>, ordre: readonly string[] = []): { libelle: string; nombre: number }[] {
  const connus = ordre.filter((c) => carte.has(c)).map((libelle) => ({ libelle, nombre: carte.get(libelle) ?? 0 }));
  const autres = [...carte.entries()].filter(([c]) => !ordre.includes(c)).sort((a, b) => b[1] - a[1]).map(([libelle, nombre]) => ({ libelle, nombre }));
  return [...connus, ...autres];
}

const options = (module: typeof REPARATIONS, cle: string) => module.champs.find((c) => c.cle === cle)?.options ?? [];

function rapportCaisse(fiches: readonly FicheModule[], p: Periode, mois: number[]): RapportAtelier['caisse'] {
  const index = new Map(mois.map((m, i) => [m, i]));
  const parMois = mois.map((m) => ({ mois: m, recettes: 0, depenses: 0, net: 0 }));
  const canaux = new Map<string, { canal: string; recettes: number; depenses: number }>();
  const autres = new Map<string, { type: string; nombre: number; montant: number }>();
  const enAttente = { nombre: 0, montant: 0 };
  const apart: Apart = { sansDate: 0, montantsInvalides: 0, annulees: 0 };
  for (const f of fiches) {
    const jour = lireJour(f.date_operation);
    if (jour < 0) {
      apart.sansDate++;
      continue;
    }
    if (jour < p.du || jour > p.au) continue;
    const statut = texte(f.statut);
    if (statut === STATUT_ANNULEE) {
      apart.annulees++;
      continue;
    }
    const montant = montantRapport(f.montant);
    if (Number.isNaN(montant)) {
      apart.montantsInvalides++;
      continue;
    }
    if (statut === STATUT_EN_ATTENTE) {
      enAttente.nombre++;
      enAttente.montant += montant;
      continue;
    }
    const type = texte(f.type_operation);
    const recette = (TYPES_RECETTE as readonly string[]).includes(type);
    const depense = !recette && (TYPES_DEPENSE as readonly string[]).includes(type);
    if (!recette && !depense) {
      const a = autres.get(type) ?? { type: type || '(sans type)', nombre: 0, montant: 0 };
      a.nombre++;
      a.montant += montant;
      autres.set(type, a);
      continue;
    }
    const m = parMois[index.get(Math.floor(jour / 100)) ?? -1];
    const canalNom = texte(f.mode_paiement) || '(sans canal)';
    const canal = canaux.get(canalNom) ?? { canal: canalNom, recettes: 0, depenses: 0 };
    canaux.set(canalNom, canal);
    if (recette) {
      m.recettes += montant;
      canal.recettes += montant;
    } else {
      m.depenses += montant;
      canal.depenses += montant;
    }
  }
  for (const m of parMois) m.net = m.recettes - m.depenses;
  const totalRecettes = parMois.reduce((s, m) => s + m.recettes, 0);
  const totalDepenses = parMois.reduce((s, m) => s + m.depenses, 0);
  const ordreCanaux = options(CAISSE, 'mode_paiement');
  const parCanal = [...canaux.values()].sort((a, b) => {
    const ia = ordreCanaux.indexOf(a.canal);
    const ib = ordreCanaux.indexOf(b.canal);
    return (ia < 0 ? 99 : ia) - (ib < 0 ? 99 : ib) || a.canal.localeCompare(b.canal);
  });
  return {
    parMois,
    totalRecettes,
    totalDepenses,
    resultatNet: totalRecettes - totalDepenses,
    parCanal,
    autres: [...autres.values()].sort((a, b) => b.montant - a.montant),
    enAttente,
    apart,
  };
}

function rapportReparations(fiches: readonly FicheModule[], p: Periode, mois: number[], aujourdhui: number): RapportAtelier['reparations'] {
  const index = new Map(mois.map((m, i) => [m, i]));
  const parMois = mois.map((m) => ({ mois: m, nombre: 0 }));
  const statuts = new Map<string, number>();
  const interventions = new Map<string, number>();
  const anciennete = TRANCHES_ANCIENNETE.map((tranche) => ({ tranche, nombre: 0, montant: 0 }));
  const soldes: LigneRapport[] = [];
  const enRetard: LigneRapport[] = [];
  const apart: Apart = { sansDate: 0, montantsInvalides: 0, annulees: 0 };
  let facture = 0;
  let encaisse = 0;
  let resteDu = 0;
  let nombre = 0;
  const connus = options(REPARATIONS, 'statut');
  for (const f of fiches) {
    const reference = texte(f.numero_fiche);
    if (estEnRetard(f, aujourdhui)) {
      enRetard.push(ligne(REPARATIONS.id, f, reference, texte(f.nom_client), undefined, `Retrait prévu le ${texte(f.date_livraison)}`));
    }
    const jour = lireJour(f.date_depot);
    if (jour < 0) {
      apart.sansDate++;
      continue;
    }
    if (jour < p.du || jour > p.au) continue;
    nombre++;
    parMois[index.get(Math.floor(jour / 100)) ?? -1].nombre++;
    const statut = texte(f.statut);
    compter(statuts, connus.includes(statut) || statut === STATUT_ANNULEE ? statut : LIBELLE_AUTRE);
    compter(interventions, texte(f.type_panne) || '(non précisée)');
    if (statut === STATUT_ANNULEE) {
      apart.annulees++;
      continue;
    }
    const total = montantRapport(f.montant_total);
    const verse = montantRapport(f.montant_verse);
    const reste = montantRapport(f.reste_a_payer);
    if (Number.isNaN(total) || Number.isNaN(verse) || Number.isNaN(reste)) {
      apart.montantsInvalides++;
      continue;
    }
    facture += total;
    encaisse += verse;
    resteDu += reste;
    if (reste > 0) {
      const age = joursEntre(jour, aujourdhui);
      const t = anciennete[age <= 30 ? 0 : age <= 90 ? 1 : 2];
      t.nombre++;
      t.montant += reste;
      soldes.push(ligne(REPARATIONS.id, f, reference, texte(f.nom_client), reste, `Déposé le ${texte(f.date_depot)}`));
    }
  }
  enRetard.sort((a, b) => lireJour(a.fiche.date_livraison) - lireJour(b.fiche.date_livraison));
  return {
    parMois,
    nombre,
    parStatut: rangs(statuts, [...connus, STATUT_ANNULEE]),
    parIntervention: rangs(interventions, options(REPARATIONS, 'type_panne')),
    facture,
    encaisse,
    resteDu,
    anciennete,
    plusGrandsSoldes: soldes.sort((a, b) => (b.montant ?? 0) - (a.montant ?? 0)).slice(0, 10),
    enRetard,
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
    const total = montantRapport(f.montant_total);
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
    const achat = montantRapport(f.prix_achat);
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

function rapportPieces(fiches: readonly FicheModule[]): RapportAtelier['pieces'] {
  const aCommander: LigneRapport[] = [];
  const familles = new Map<string, { famille: string; nombre: number; valeur: number }>();
  for (const f of fiches) {
    const manque = manquePiece(f);
    if (manque !== null) {
      aCommander.push(ligne(PIECES.id, f, texte(f.code_piece), texte(f.designation), manque, `Stock ${texte(f.quantite)} / seuil ${texte(f.seuil_alerte)}`));
    }
    const valeur = montantRapport(f.montant_total);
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

function rapportClients(reparations: readonly FicheModule[], p: Periode): RapportAtelier['clients'] {
  const clients = new Map<string, { nom: string; montant: number; tickets: number }>();
  for (const f of reparations) {
    const jour = lireJour(f.date_depot);
    if (jour < p.du || jour > p.au || texte(f.statut) === STATUT_ANNULEE) continue;
    const cle = cleClient(f.nom_client);
    const montant = montantRapport(f.montant_total);
    if (!cle || Number.isNaN(montant)) continue;
    const c = clients.get(cle) ?? { nom: texte(f.nom_client).replace(/\s+/g, ' '), montant: 0, tickets: 0 };
    c.montant += montant;
    c.tickets++;
    clients.set(cle, c);
  }
  return { top: [...clients.values()].sort((a, b) => b.montant - a.montant || b.tickets - a.tickets).slice(0, 10) };
}

export function construireRapport(tables: TablesRapport, periode: Periode, formation: boolean, aujourdhui: number): RapportAtelier {
  const mois = moisDe(periode);
  const de = (module: typeof REPARATIONS) => fichesRetenues(tables[module.table], formation);
  const reparations = de(REPARATIONS);
  return {
    periode,
    mois,
    caisse: rapportCaisse(de(CAISSE), periode, mois),
    reparations: rapportReparations(reparations, periode, mois, aujourdhui),
    reconditionnes: rapportReconditionnes(de(RECONDITIONNES), periode),
    pieces: rapportPieces(de(PIECES)),
    clients: rapportClients(reparations, periode),
  };
}

/** The tables the report reads. */
export const TABLES_RAPPORT = [REPARATIONS, RECONDITIONNES, PIECES, CAISSE].map((m) => m.table);
