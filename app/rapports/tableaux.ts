// The report's figures as tables and lines of text: what the screen, the PDF
// and the CSV exports show alike.
import {
  FIN_LIGNE_CSV,
  MARQUE_ORDRE_OCTETS,
  SEPARATEUR_CSV,
  celluleCsv,
  structureDocument,
  type ModeleRapport,
  type SectionRapport,
  type TableauRapport,
} from '../documents';
import { dateDuJour, formaterMontant, type ProfilOrganisation } from '../records';
import type { Apart, RapportAtelier } from './calcul';
import { libelleMois, texteJour, type Periode } from './periode';

export type CleSection = 'caisse' | 'reparations' | 'reconditionnes' | 'pieces' | 'clients';

export const TITRES_SECTIONS: Readonly<Record<CleSection, string>> = {
  caisse: 'Caisse : encaissements, dépenses et résultat net',
  reparations: 'Réparations',
  reconditionnes: 'Appareils reconditionnés',
  pieces: 'Pièces détachées',
  clients: 'Meilleurs clients',
};

export function textePeriode(p: Periode): string {
  return `Du ${texteJour(p.du)} au ${texteJour(p.au)}`;
}

/** "rapport-AAAA-MM-JJ-AAAA-MM-JJ.pdf" (or .csv with the table's key). */
export function nomFichierRapport(p: Periode, suffixe = '', extension = 'pdf'): string {
  return `rapport-${texteJour(p.du, true)}-${texteJour(p.au, true)}${suffixe ? '-' + suffixe : ''}.${extension}`;
}

/** The "apart" lines of a section: what its figures leave out, and why. */
export function lignesApart(a: Apart): string[] {
  const lignes: string[] = [];
  if (a.sansDate > 0) lignes.push(`${a.sansDate} fiche(s) sans date valide`);
  if (a.montantsInvalides > 0) lignes.push(`${a.montantsInvalides} fiche(s) au montant illisible ou négatif`);
  if (a.annulees > 0) lignes.push(`${a.annulees} fiche(s) « Annulée » hors des totaux`);
  return lignes;
}

const D = 'right' as const;
const G = 'left' as const;

export interface TableauxRapport {
  caisseMois: TableauRapport;
  caisseCanaux: TableauRapport;
  caisseAutres: TableauRapport;
  reparationsMois: TableauRapport;
  reparationsStatuts: TableauRapport;
  reparationsInterventions: TableauRapport;
  anciennete: TableauRapport;
  soldes: TableauRapport;
  retard: TableauRapport;
  vendus: TableauRapport;
  aCommander: TableauRapport;
  familles: TableauRapport;
  clients: TableauRapport;
}

/** Lines of the lists that stand whatever the period, made once per list. */
const lignesFaites = new WeakMap<readonly unknown[], string[][]>();
function lignesDe<T>(liste: readonly T[], faire: (x: T) => string[]): string[][] {
  let l = lignesFaites.get(liste);
  if (!l) lignesFaites.set(liste, (l = liste.map(faire)));
  return l;
}

export function tableauxRapport(r: RapportAtelier, devise: string): TableauxRapport {
  const m = (v: number) => formaterMontant(v, devise);
  return {
    caisseMois: {
      titre: 'Par mois',
      entetes: ['Mois', 'Encaissements', 'Dépenses', 'Résultat net'],
      alignements: [G, D, D, D],
      lignes: r.caisse.parMois.map((x) => [libelleMois(x.mois), m(x.recettes), m(x.depenses), m(x.net)]),
      ligneTotaux: ['TOTAL', m(r.caisse.totalRecettes), m(r.caisse.totalDepenses), m(r.caisse.resultatNet)],
    },
    caisseCanaux: {
      titre: 'Par canal de paiement',
      entetes: ['Canal', 'Encaissements', 'Dépenses'],
      alignements: [G, D, D],
      lignes: r.caisse.parCanal.map((c) => [c.canal, m(c.recettes), m(c.depenses)]),
    },
    caisseAutres: {
      titre: 'Autre (types de mouvement ni encaissement ni dépense)',
      entetes: ['Type', 'Mouvements', 'Montant'],
      alignements: [G, D, D],
      lignes: r.caisse.autres.map((a) => [a.type, String(a.nombre), m(a.montant)]),
    },
    reparationsMois: {
      titre: 'Fiches déposées par mois',
      entetes: ['Mois', 'Fiches'],
      alignements: [G, D],
      lignes: r.reparations.parMois.map((x) => [libelleMois(x.mois), String(x.nombre)]),
    },
    reparationsStatuts: {
      titre: 'Par état',
      entetes: ['État', 'Fiches'],
      alignements: [G, D],
      lignes: r.reparations.parStatut.map((s) => [s.libelle, String(s.nombre)]),
    },
    reparationsInterventions: {
      titre: "Par type d'intervention",
      entetes: ['Intervention', 'Fiches'],
      alignements: [G, D],
      lignes: r.reparations.parIntervention.map((s) => [s.libelle, String(s.nombre)]),
    },
    anciennete: {
      titre: 'Reste à payer par ancienneté du dépôt',
      entetes: ['Ancienneté', 'Fiches', 'Reste dû'],
      alignements: [G, D, D],
      lignes: r.reparations.anciennete.map((a) => [a.tranche, String(a.nombre), m(a.montant)]),
    },
    soldes: {
      titre: 'Les dix plus gros restes à payer',
      entetes: ['N° fiche', 'Client', 'Dépôt', 'Reste dû'],
      alignements: [G, G, G, D],
      lignes: r.reparations.plusGrandsSoldes.map((l) => [l.reference, l.libelle, String(l.fiche.date_depot ?? ''), m(l.montant ?? 0)]),
    },
    retard: {
      titre: 'Réparations en retard (retrait prévu dépassé)',
      entetes: ['N° fiche', 'Client', 'Appareil', 'Retrait prévu', 'État'],
      alignements: [G, G, G, G, G],
      lignes: lignesDe(r.reparations.enRetard, (l) => [
        l.reference,
        l.libelle,
        String(l.fiche.modele_appareil ?? ''),
        String(l.fiche.date_livraison ?? ''),
        String(l.fiche.statut ?? ''),
      ]),
    },
    vendus: {
      titre: 'Appareils vendus et leur marge',
      entetes: ['Réf.', 'Appareil', 'Prix de vente', 'Coût de revient', 'Marge'],
      alignements: [G, G, D, D, D],
      lignes: r.reconditionnes.vendus.map((l) => [l.reference, l.libelle, m(Number(l.fiche.montant_total) || 0), m(Number(l.fiche.prix_achat) || 0), m(l.montant ?? 0)]),
      ...(r.reconditionnes.vendus.length > 1 ? { ligneTotaux: ['TOTAL', `${r.reconditionnes.vendus.length} vendu(s)`, '', '', m(r.reconditionnes.margeTotale)] } : {}),
    },
    aCommander: {
      titre: 'À commander (stock au seuil de réassort ou dessous)',
      entetes: ['Réf.', 'Désignation', 'Stock', 'Seuil', 'Manque'],
      alignements: [G, G, D, D, D],
      lignes: lignesDe(r.pieces.aCommander, (l) => [l.reference, l.libelle, String(l.fiche.quantite ?? ''), String(l.fiche.seuil_alerte ?? ''), String(l.montant ?? 0)]),
    },
    familles: {
      titre: 'Valeur du stock par famille',
      entetes: ['Famille', 'Pièces', 'Valeur'],
      alignements: [G, D, D],
      lignes: r.pieces.parFamille.map((f) => [f.famille, String(f.nombre), m(f.valeur)]),
      ligneTotaux: ['TOTAL', '', m(r.pieces.valeurTotale)],
    },
    clients: {
      titre: 'Les dix clients au plus gros total de réparations',
      entetes: ['Client', 'Fiches', 'Total réparations'],
      alignements: [G, D, D],
      lignes: r.clients.top.map((c) => [c.nom, String(c.tickets), m(c.montant)]),
    },
  };
}

/** Each section's figures as lines, the "apart" lines last. */
export function resumes(r: RapportAtelier, devise: string): Record<CleSection, string[]> {
  const m = (v: number) => formaterMontant(v, devise);
  return {
    caisse: [
      `Encaissements : ${m(r.caisse.totalRecettes)}`,
      `Dépenses : ${m(r.caisse.totalDepenses)}`,
      `Résultat net : ${m(r.caisse.resultatNet)}`,
      ...(r.caisse.enAttente.nombre > 0 ? [`${r.caisse.enAttente.nombre} mouvement(s) « En attente retrait » (${m(r.caisse.enAttente.montant)}) hors des totaux`] : []),
      ...(r.caisse.autres.length > 0 ? [`${r.caisse.autres.reduce((s, a) => s + a.nombre, 0)} mouvement(s) de type « Autre » hors des totaux`] : []),
      ...lignesApart(r.caisse.apart),
    ],
    reparations: [
      `Fiches déposées : ${r.reparations.nombre}`,
      `Facturé : ${m(r.reparations.facture)}`,
      `Encaissé : ${m(r.reparations.encaisse)}`,
      `Reste dû : ${m(r.reparations.resteDu)}`,
      `En retard à ce jour : ${r.reparations.enRetard.length}`,
      ...lignesApart(r.reparations.apart),
    ],
    reconditionnes: [
      `En vitrine à ce jour : ${r.reconditionnes.nombreVitrine} appareil(s), ${m(r.reconditionnes.valeurVitrine)}`,
      `Vendus sur la période : ${r.reconditionnes.vendus.length}, marge ${m(r.reconditionnes.margeTotale)}`,
      ...lignesApart(r.reconditionnes.apart),
    ],
    pieces: [`À commander à ce jour : ${r.pieces.aCommander.length}`, `Valeur du stock : ${m(r.pieces.valeurTotale)}`],
    clients: r.clients.top.length === 0 ? ['Aucune réparation sur la période.'] : [],
  };
}

export const TABLEAUX_PAR_SECTION: Readonly<Record<CleSection, (keyof TableauxRapport)[]>> = {
  caisse: ['caisseMois', 'caisseCanaux', 'caisseAutres'],
  reparations: ['reparationsMois', 'reparationsStatuts', 'reparationsInterventions', 'anciennete', 'soldes', 'retard'],
  reconditionnes: ['vendus'],
  pieces: ['aCommander', 'familles'],
  clients: ['clients'],
};

export function tableauxDeSection(t: TableauxRapport, cle: CleSection): TableauRapport[] {
  return TABLEAUX_PAR_SECTION[cle].map((k) => t[k]);
}

/** A list longer than this is cut in the PDF, the rest named: a CSV export carries it whole. */
export const LIGNES_MAX_PDF = 100;

function pourPdf(t: TableauRapport): TableauRapport {
  if (t.lignes.length <= LIGNES_MAX_PDF) return t;
  const reste = t.lignes.length - LIGNES_MAX_PDF;
  const suite = t.entetes.map((_, i) => (i === 0 ? `… et ${reste} autre(s) : voir l'export CSV` : ''));
  return { ...t, lignes: [...t.lignes.slice(0, LIGNES_MAX_PDF), suite] };
}

/** The A4 report: every section with its figures, its chart picture when given, and its tables. */
export function modeleRapport(
  r: RapportAtelier,
  profil: ProfilOrganisation,
  images: Partial<Record<CleSection, string>>,
  maintenant: Date = new Date(),
): ModeleRapport {
  const t = tableauxRapport(r, profil.devise);
  const res = resumes(r, profil.devise);
  const sections: SectionRapport[] = (Object.keys(TITRES_SECTIONS) as CleSection[]).map((cle) => ({
    titre: TITRES_SECTIONS[cle],
    resume: res[cle],
    ...(images[cle] ? { image: images[cle] } : {}),
    tableaux: tableauxDeSection(t, cle).map(pourPdf),
  }));
  return { titre: "Rapport d'activité", periode: textePeriode(r.periode), dateDocument: dateDuJour(maintenant), structure: structureDocument(profil), sections };
}

/**
 * One table in the program's CSV format (";" separated, UTF-8 with its mark,
 * CR LF), amounts as plain numbers so that a spreadsheet adds them up.
 */
export function csvTableau(t: TableauRapport, devise: string): string {
  const suffixe = ` ${devise}`;
  const cellule = (c: string) => {
    const nombre = c.endsWith(suffixe) ? c.slice(0, -suffixe.length).replace(/\u00a0/g, '') : '';
    return celluleCsv(/^-?\d+$/.test(nombre) ? nombre : c);
  };
  const lignes = [t.entetes, ...t.lignes, ...(t.ligneTotaux ? [t.ligneTotaux] : [])].map((l) => l.map(cellule).join(SEPARATEUR_CSV));
  return MARQUE_ORDRE_OCTETS + lignes.join(FIN_LIGNE_CSV);
}
