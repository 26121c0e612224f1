// The report over a small shop whose figures were worked out by hand. Today is
// 15/03/2024 (a leap year); the period is the last three months unless said.
import { describe, expect, it } from 'vitest';
import type { FicheModule } from '../records';
import { compterAlertes } from './alertes';
import { cumulsDeFiches } from '../records';
import { CAISSE, PIECES, RECONDITIONNES, REPARATIONS, construireRapport, moisCoupes, type RapportAtelier, type TablesRapport } from './calcul';
import { jourNumero, lireJour, moisDe, periodeDe, type CleEtendue } from './periode';
import { csvTableau, modeleRapport, nomFichierRapport, resumes, tableauxRapport } from './tableaux';
import { PROFIL_PAR_DEFAUT } from '../records';

const AUJOURDHUI = new Date(2024, 2, 15, 10, 0);
let n = 0;
const f = (valeurs: Record<string, unknown>): FicheModule =>
  ({ id: `f${++n}`, op_uuid: 'op', version_enregistrement: 1, cree_le: '', modifie_le: '', ...valeurs }) as FicheModule;

const caisse = (date: string, type: string, montant: unknown, autres: Record<string, unknown> = {}) =>
  f({ numero_piece: `CAI-${n}`, date_operation: date, type_operation: type, montant, mode_paiement: 'Espèces atelier', statut: 'Validée', ...autres });
const reparation = (ref: string, depot: string, livraison: string, statut: string, total: unknown, verse: number, client: string, autres: Record<string, unknown> = {}) =>
  f({
    numero_fiche: ref, date_depot: depot, date_livraison: livraison, statut, montant_total: total, montant_verse: verse,
    reste_a_payer: typeof total === 'number' ? Math.max(0, total - verse) : total, nom_client: client, type_panne: 'Remplacement batterie', ...autres,
  });

const TABLES: TablesRapport = {
  [CAISSE.table]: [
    caisse('31/01/2024', 'Encaissement réparation', 10000),
    caisse('01/02/2024', 'Achat pièces détachées', 3000, { mode_paiement: 'MTN Mobile Money' }),
    caisse('29/02/2024', 'Vente appareil reconditionné', 50000, { mode_paiement: 'Wave' }),
    caisse('30/02/2024', 'Encaissement réparation', 1),
    caisse('2024-03-01', 'Encaissement réparation', 1),
    caisse('10/03/2024', 'Acompte client reçu', 'abc'),
    caisse('10/03/2024', 'Loyer / Électricité / Outillage', -500),
    caisse('11/03/2024', 'Remboursement client', 2000),
    caisse('12/03/2024', 'Encaissement réparation', 7000, { statut: 'En attente retrait' }),
    caisse('12/03/2024', 'Encaissement réparation', 9999, { statut: 'Annulée' }),
    caisse('12/03/2024', 'Encaissement réparation', 4000, { est_formation: true }),
    caisse('13/03/2024', 'Achat appareil à reconditionner', '1500', { mode_paiement: 'Orange Money' }),
    caisse('13/03/2024', 'Encaissement réparation', 100000, { est_exemple: true }),
  ],
  [REPARATIONS.table]: [
    reparation('R1', '31/01/2024', '01/02/2024', 'Diagnostic en cours', 20000, 5000, 'Élodie Mabiala'),
    reparation('R2', '29/02/2024', '20/03/2024', 'En attente pièce', 30000, 0, '  elodie   MABIALA ', { type_panne: 'Micro-soudure carte mère' }),
    reparation('R3', '01/12/2023', '05/12/2023', 'Restitué & Payé', 15000, 15000, 'Ancien'),
    reparation('R4', '10/03/2024', '14/03/2024', 'Annulée', 8000, 0, 'Annulé'),
    reparation('R5', '05/03/2024', '10/03/2024', 'Irréparable / Retour', 0, 0, 'Jean'),
    reparation('R6', '31/02/2024', '01/03/2024', 'Diagnostic en cours', 5000, 0, 'Sans date'),
    reparation('R7', '01/03/2024', '16/03/2024', 'Envoyé au fournisseur', 'cinq', 0, 'Texte'),
    reparation('R8', '01/03/2024', '02/03/2024', 'Diagnostic en cours', 1000, 0, 'Formation', { est_formation: true }),
  ],
  [PIECES.table]: [
    f({ code_piece: 'P1', designation: 'Écran A54', quantite: 2, seuil_alerte: 5, statut: 'En stock', categorie: 'Écrans LCD Incell', montant_total: 4000 }),
    f({ code_piece: 'P2', designation: 'Batterie', quantite: 5, seuil_alerte: 5, statut: 'En stock', categorie: 'Batteries OEM / Haute capacité', montant_total: 10000 }),
    f({ code_piece: 'P3', designation: 'Nappe', quantite: 9, seuil_alerte: 3, statut: 'Stock faible — Commander', categorie: 'Écrans LCD Incell', montant_total: 900 }),
    f({ code_piece: 'P4', designation: 'Sans quantité', quantite: '', seuil_alerte: 2, categorie: '', montant_total: 'x' }),
  ],
  [RECONDITIONNES.table]: [
    f({ code_appareil: 'D1', statut: 'Disponible vitrine', montant_total: 200000, prix_achat: 150000, date_entree: '01/01/2024' }),
    f({ code_appareil: 'D2', statut: 'Vendu & Garanti 3 mois', montant_total: 180000, prix_achat: 120000, date_entree: '10/02/2024', modele_stockage: 'iPhone 12' }),
    f({ code_appareil: 'D3', statut: 'Vendu & Garanti 3 mois', montant_total: 100000, prix_achat: 'x', date_entree: '10/02/2024' }),
  ],
};

const rapport = (cle: CleEtendue = '3_mois', tables: TablesRapport = TABLES, formation = false): RapportAtelier =>
  construireRapport(tables, periodeDe(cle, AUJOURDHUI)!, formation, jourNumero(AUJOURDHUI));
const refs = (lignes: { reference: string }[]) => lignes.map((l) => l.reference);

describe('the report over a hand-computed shop', () => {
  it.each<[string, (r: RapportAtelier) => unknown, unknown]>([
    // Cash book: the month boundaries 31/01 → 01/02 and the leap day.
    ['months of the period', (r) => r.mois, [202401, 202402, 202403]],
    ['receipts and expenses by month', (r) => r.caisse.parMois.map((m) => [m.recettes, m.depenses, m.net]), [[10000, 0, 10000], [50000, 3000, 47000], [0, 1500, -1500]]],
    ['totals', (r) => [r.caisse.totalRecettes, r.caisse.totalDepenses, r.caisse.resultatNet], [60000, 4500, 55500]],
    ['by channel, in the catalogue order', (r) => r.caisse.parCanal.map((c) => [c.canal, c.recettes, c.depenses]), [
      ['Espèces atelier', 10000, 0], ['MTN Mobile Money', 0, 3000], ['Orange Money', 0, 1500], ['Wave', 50000, 0],
    ]],
    ['another type is "Autre", listed', (r) => r.caisse.autres, [{ type: 'Remboursement client', nombre: 1, montant: 2000 }]],
    ['"En attente retrait" apart', (r) => r.caisse.enAttente, { nombre: 1, montant: 7000 }],
    ['cash: no date (31/02, ISO), bad amounts (text, negative), "Annulée"', (r) => r.caisse.apart, { sansDate: 2, montantsInvalides: 2, annulees: 1 }],
    // Repairs.
    ['tickets by month', (r) => r.reparations.parMois.map((m) => m.nombre), [1, 1, 3]],
    ['invoiced, collected, due ("Annulée" and unreadable amounts out)', (r) => [r.reparations.facture, r.reparations.encaisse, r.reparations.resteDu], [50000, 5000, 45000]],
    ['by status, an unknown one as "Autre"', (r) => r.reparations.parStatut.map((s) => [s.libelle, s.nombre]), [
      ['Diagnostic en cours', 1], ['En attente pièce', 1], ['Irréparable / Retour', 1], ['Annulée', 1], ['Autre', 1],
    ]],
    ['due by age of deposit', (r) => r.reparations.anciennete.map((a) => [a.nombre, a.montant]), [[1, 30000], [1, 15000], [0, 0]]],
    ['largest balances', (r) => refs(r.reparations.plusGrandsSoldes), ['R2', 'R1']],
    ['overdue: pick-up passed, not closed, whatever the deposit date or the period', (r) => refs(r.reparations.enRetard), ['R1', 'R6']],
    ['repairs apart', (r) => r.reparations.apart, { sansDate: 1, montantsInvalides: 1, annulees: 1 }],
    // Refurbished devices, parts, customers.
    ['showroom value', (r) => [r.reconditionnes.nombreVitrine, r.reconditionnes.valeurVitrine], [1, 200000]],
    ['sold with their margin', (r) => [refs(r.reconditionnes.vendus), r.reconditionnes.margeTotale, r.reconditionnes.apart.montantsInvalides], [['D2'], 60000, 1]],
    ['to order: at or below the threshold, by shortfall', (r) => r.pieces.aCommander.map((l) => [l.reference, l.montant]), [['P1', 3], ['P2', 0]]],
    ['stock value by family', (r) => r.pieces.parFamille.map((p) => [p.famille, p.valeur]), [['Batteries OEM / Haute capacité', 10000], ['Écrans LCD Incell', 4900]]],
    ['customers grouped without case, accents or blanks', (r) => r.clients.top, [
      { nom: 'Élodie Mabiala', montant: 50000, tickets: 2 }, { nom: 'Jean', montant: 0, tickets: 1 },
    ]],
  ])('%s', (_quoi, lire, attendu) => {
    expect(lire(rapport())).toEqual(attendu);
  });

  it('the previous month holds only February, leap day included', () => {
    const r = rapport('mois_precedent');
    expect([r.caisse.totalRecettes, r.caisse.totalDepenses, r.reparations.nombre]).toEqual([50000, 3000, 1]);
  });

  it('training mode sees only training records', () => {
    const r = rapport('3_mois', TABLES, true);
    expect([r.caisse.totalRecettes, r.reparations.nombre, refs(r.reparations.enRetard)]).toEqual([4000, 1, ['R8']]);
  });

  it('samples count only while a module holds nothing else', () => {
    const seulement = { [CAISSE.table]: [caisse('13/03/2024', 'Encaissement réparation', 100000, { est_exemple: true })] };
    expect(rapport('mois', seulement).caisse.totalRecettes).toBe(100000);
    expect(rapport('mois').caisse.totalRecettes).toBe(0);
  });

  it('no total turns into NaN, whatever the values', () => {
    const bizarre = {
      [CAISSE.table]: [caisse('01/03/2024', 'Encaissement réparation', Number.NaN), caisse('01/03/2024', 'Encaissement réparation', { x: 1 }), caisse('01/03/2024', 'Encaissement réparation', Infinity)],
      [REPARATIONS.table]: [reparation('X', '01/03/2024', '', 'Diagnostic en cours', null, Number.NaN, '')],
    };
    const texte = JSON.stringify(resumes(rapport('mois', bizarre), 'FCFA'));
    expect(texte).not.toContain('NaN');
    expect(rapport('mois', bizarre).caisse.apart.montantsInvalides).toBe(3);
  });
});

describe('the cash book over a custom period', () => {
  it.each<[string, string, number[], [number, number, number, number, number]]>([
    // [receipts, expenses, pending, unreadable amounts, cancelled]
    ['01/02/2024', '10/03/2024', [202403], [50000, 3000, 0, 2, 0]],
    ['15/01/2024', '29/02/2024', [202401], [60000, 3000, 0, 0, 0]],
    ['29/02/2024', '01/03/2024', [202402, 202403], [50000, 0, 0, 0, 0]],
    ['12/03/2024', '13/03/2024', [202403], [0, 1500, 7000, 0, 1]],
    ['01/01/2024', '31/03/2024', [], [60000, 4500, 7000, 2, 1]],
  ])('%s → %s: the months cut read by day', (du, au, coupes, attendu) => {
    const p = periodeDe('personnalisee', AUJOURDHUI, du, au)!;
    expect(moisCoupes(p)).toEqual(coupes);
    // As the owner's store gives them: every month's groups, and the days of the months cut only.
    const tout = cumulsDeFiches(TABLES[CAISSE.table]!);
    const stockes = { mois: tout.mois, jours: new Map(coupes.map((m) => [m, tout.jours.get(m) ?? []])) };
    const r = construireRapport(TABLES, p, false, jourNumero(AUJOURDHUI), stockes);
    const c = r.caisse;
    expect([c.totalRecettes, c.totalDepenses, c.enAttente.montant, c.apart.montantsInvalides, c.apart.annulees]).toEqual(attendu);
    expect(r.caisse).toEqual(construireRapport(TABLES, p, false, jourNumero(AUJOURDHUI)).caisse);
  });
});

describe('periods', () => {
  it.each<[CleEtendue, string, string, [number, number] | null]>([
    ['mois', '', '', [20240301, 20240331]],
    ['mois_precedent', '', '', [20240201, 20240229]],
    ['3_mois', '', '', [20240101, 20240331]],
    ['12_mois', '', '', [20230401, 20240331]],
    ['annee', '', '', [20240101, 20241231]],
    ['personnalisee', '28/02/2024', '01/03/2024', [20240228, 20240301]],
    ['personnalisee', '01/03/2024', '28/02/2024', null],
    ['personnalisee', '29/02/2023', '01/03/2023', null],
  ])('%s %s %s', (cle, du, au, attendu) => {
    const p = periodeDe(cle, AUJOURDHUI, du, au);
    expect(p ? [p.du, p.au] : null).toEqual(attendu);
  });

  it('a January period reaches back into the previous year', () => {
    expect(moisDe(periodeDe('3_mois', new Date(2024, 0, 10))!)).toEqual([202311, 202312, 202401]);
  });

  it.each([
    ['29/02/2024', 20240229], ['29/02/2023', -1], ['31/04/2024', -1], ['00/01/2024', -1], ['2024-03-01', -1], [' 01/03/2024 ', 20240301], [42, -1], ['01/13/2024', -1],
  ] as const)('reads %s as %s', (texte, attendu) => expect(lireJour(texte)).toBe(attendu));
});

describe('exports', () => {
  it('file names and the CSV of a table, amounts as plain numbers', () => {
    const r = rapport();
    expect(nomFichierRapport(r.periode)).toBe('rapport-2024-01-01-2024-03-31.pdf');
    expect(nomFichierRapport(r.periode, 'caisse', 'csv')).toBe('rapport-2024-01-01-2024-03-31-caisse.csv');
    const csv = csvTableau(tableauxRapport(r, 'FCFA').caisseMois, 'FCFA');
    expect(csv.split('\r\n')).toEqual(['\uFEFFMois;Encaissements;Dépenses;Résultat net', 'janv. 2024;10000;0;10000', 'févr. 2024;50000;3000;47000', 'mars 2024;0;1500;-1500', 'TOTAL;60000;4500;55500']);
  });

  it('the A4 model has every section, the chart pictures given and the apart lines', () => {
    const m = modeleRapport(rapport(), { ...PROFIL_PAR_DEFAUT }, { caisse: 'data:image/png;base64,AAAA' }, AUJOURDHUI);
    expect(m.periode).toBe('Du 01/01/2024 au 31/03/2024');
    expect(m.sections.map((s) => s.titre)).toEqual(['Caisse : encaissements, dépenses et résultat net', 'Réparations', 'Appareils reconditionnés', 'Pièces détachées', 'Meilleurs clients']);
    expect(m.sections[0].image).toBe('data:image/png;base64,AAAA');
    expect(m.sections[1].image).toBeUndefined();
    expect(m.sections[0].resume).toEqual(expect.arrayContaining(['2 fiche(s) sans date valide', '2 fiche(s) au montant illisible ou négatif', '1 fiche(s) « Annulée » hors des totaux']));
  });


  it('a long list is cut in the PDF and the rest named; the CSV keeps it whole', () => {
    const nombreuses = { [REPARATIONS.table]: Array.from({ length: 150 }, (_, i) => reparation(`L${i}`, '01/03/2024', '02/03/2024', 'Diagnostic en cours', 1000, 0, 'C' + i)) };
    const r = rapport('mois', nombreuses);
    const retard = modeleRapport(r, { ...PROFIL_PAR_DEFAUT }, {}, AUJOURDHUI).sections[1].tableaux.find((t) => t.titre.startsWith('Réparations en retard'))!;
    expect(retard.lignes).toHaveLength(101);
    expect(retard.lignes[100][0]).toBe("… et 50 autre(s) : voir l'export CSV");
    expect(csvTableau(tableauxRapport(r, 'FCFA').retard, 'FCFA').split('\r\n')).toHaveLength(151);
  });
});

describe('dashboard alerts', () => {
  it('a collaborator counts from its snapshot as the report lists', () => {
    expect(compterAlertes(TABLES, false, jourNumero(AUJOURDHUI))).toEqual({ retard: 2, aCommander: 2 });
    expect(compterAlertes(TABLES, true, jourNumero(AUJOURDHUI))).toEqual({ retard: 1, aCommander: 0 });
  });
});
