import { describe, expect, it } from 'vitest';
import { MODULES, moduleParId } from './catalogue';
import type { ValeursFiche } from './catalogue-types';
import {
  couleurBadge,
  fichesPourIndicateurs,
  filtrerDepuis,
  filtrerFiches,
  libelleFiche,
  trierFiches,
  trierMemorise,
  valeursIndicateurs,
} from './liste';

const reparations = moduleParId('module1');

const fiche = (id: string, valeurs: ValeursFiche): ValeursFiche => ({ id, modifie_le: '2026-01-01T00:00:00.000Z', ...valeurs });

const LISTE = [
  fiche('a1', { nom_client: 'Écran cassé Loubaki', montant_total: 45000, statut: 'En attente pièce', date_depot: '31/12/2025' }),
  fiche('b2', { nom_client: 'Samba', montant_total: 9000, statut: 'Diagnostic en cours', date_depot: '02/01/2026' }),
  fiche('c3', { nom_client: 'Mavoungou', montant_total: 10000, statut: 'En attente pièce', date_depot: '15/06/2025', est_exemple: true }),
  fiche('d4', { nom_client: 'élodie', montant_total: '', statut: 'Réparation terminée', date_depot: '' }),
];

describe('search and status filter', () => {
  it.each([
    { recherche: 'ecran', filtre: 'TOUS', ids: ['a1'] },
    { recherche: '  ÉCRAN ', filtre: 'TOUS', ids: ['a1'] },
    { recherche: 'b2', filtre: 'TOUS', ids: ['b2'] },
    { recherche: '45000', filtre: 'TOUS', ids: ['a1'] },
    { recherche: '45 000', filtre: 'TOUS', ids: [] },
    { recherche: 'elodie', filtre: 'TOUS', ids: ['d4'] },
    { recherche: '', filtre: 'En attente pièce', ids: ['a1', 'c3'] },
    { recherche: 'mavoungou', filtre: 'En attente pièce', ids: ['c3'] },
    { recherche: 'samba', filtre: 'En attente pièce', ids: [] },
    { recherche: '2026-01-01', filtre: 'TOUS', ids: ['a1', 'b2', 'c3', 'd4'] },
  ])('"$recherche" with $filtre → $ids', ({ recherche, filtre, ids }) => {
    expect(filtrerFiches(reparations, LISTE, recherche, filtre).map((f) => f.id)).toEqual(ids);
  });
});

describe('narrowing search reuses the previous matches', () => {
  it.each([
    { nom: 'text grows', etapes: [['ec', 'TOUS'], ['ecran', 'TOUS']] },
    { nom: 'text shrinks', etapes: [['ecran', 'TOUS'], ['e', 'TOUS']] },
    { nom: 'filter changes', etapes: [['a', 'TOUS'], ['an', 'En attente pièce']] },
    { nom: 'filter then text', etapes: [['', 'En attente pièce'], ['m', 'En attente pièce'], ['ma', 'En attente pièce']] },
    { nom: 'text replaced', etapes: [['samba', 'TOUS'], ['loubaki', 'TOUS']] },
  ])('$nom', ({ etapes }) => {
    let precedent = null as ReturnType<typeof filtrerDepuis<ValeursFiche>> | null;
    for (const [recherche, filtre] of etapes) {
      precedent = filtrerDepuis(reparations, precedent, LISTE, recherche, filtre);
      expect(precedent.resultat, `${recherche} / ${filtre}`).toEqual(filtrerFiches(reparations, LISTE, recherche, filtre));
    }
  });
});

describe('a letter that narrows nothing keeps the very list shown', () => {
  it('returns the same list object while every listed record still matches, a new one once it narrows', () => {
    const deux = filtrerDepuis(reparations, null, LISTE, '2', 'TOUS');
    const vingt = filtrerDepuis(reparations, deux, LISTE, '20', 'TOUS');
    expect(vingt.resultat).toBe(deux.resultat);
    expect(filtrerDepuis(reparations, vingt, LISTE, '2026-01-01', 'TOUS').resultat).toBe(deux.resultat);
    const filtre = filtrerDepuis(reparations, vingt, LISTE, '202', 'En attente pièce');
    expect(filtre.resultat.map((f) => f.id)).toEqual(['a1', 'c3']);
    const etroite = filtrerDepuis(reparations, filtre, LISTE, '2025', 'En attente pièce');
    expect(etroite.resultat).not.toBe(filtre.resultat);
    expect(etroite.resultat).toEqual(filtrerFiches(reparations, LISTE, '2025', 'En attente pièce'));
  });
});

describe('search index over a list of several blocks', () => {
  const NOMS = ['Écran Loubaki', 'Samba', 'Stock faible — Commander', 'İstanbul', 'Ngoma'];
  const GRANDE = Array.from({ length: 3000 }, (_, i) =>
    fiche(`id-${i}`, { nom_client: `${NOMS[i % NOMS.length]} ${i}`, montant_total: 1000 + i, statut: i % 7 ? 'En attente pièce' : 'Diagnostic en cours' }),
  );
  it.each([
    { nom: 'narrowing down to one record', etapes: ['2', '29', '299', '2999', 'loubaki 2999'] },
    { nom: 'accents, long dashes and a dotted capital', etapes: ['ecran', 'écran lou', '— com', 'istanbul', 'i̇stanbul 4'] },
    { nom: 'a match at the first and the last record', etapes: ['id-0 ', 'id-2999'] },
    { nom: 'a text spanning two records never matches', etapes: ['2999 id-', 'pièce id'] },
    { nom: 'letters that match every record, then fewer', etapes: ['i', 'id', 'id-', 'id-1', 'id-1 ', 'id-1'] },
  ])('$nom: the same records as a plain scan', ({ etapes }) => {
    let precedent = null as ReturnType<typeof filtrerDepuis<ValeursFiche>> | null;
    for (const filtre of ['TOUS', 'Diagnostic en cours']) {
      for (const recherche of etapes) {
        precedent = filtrerDepuis(reparations, precedent, GRANDE, recherche, filtre);
        expect(precedent.resultat, `${recherche} / ${filtre}`).toEqual(filtrerFiches(reparations, GRANDE, recherche, filtre));
      }
    }
  });

  it('finds the same records in blocks of plain text, of Latin-1 letters and of control characters', () => {
    // Blocks of 1024: the first plain, the second with letters kept after accent removal, the third with a C1 control.
    const nom = (i: number) => (i < 1024 ? `Ngoma ${i}` : i < 2048 ? `Straße Æther ${i} 45° ø` : `Fin\u0085ligne ${i}`);
    const liste = Array.from({ length: 2500 }, (_, i) => fiche(`l-${i}`, { nom_client: nom(i) }));
    let precedent = null as ReturnType<typeof filtrerDepuis<ValeursFiche>> | null;
    for (const recherche of ['ngoma 10', 'straße', 'æther 1500', '45° ø', 'fin\u0085', 'ligne 24', 'l-2499']) {
      precedent = filtrerDepuis(reparations, precedent, liste, recherche, 'TOUS');
      expect(precedent.resultat, recherche).toEqual(filtrerFiches(reparations, liste, recherche, 'TOUS'));
      expect(precedent.resultat.length, recherche).toBeGreaterThan(0);
    }
  });
});

describe('search over a kept sorted list', () => {
  it('searches through the index of the list it was sorted from and keeps the sort order', () => {
    const source = Array.from({ length: 2500 }, (_, i) => fiche(`s-${i}`, { nom_client: `Client ${(i * 7919) % 2500}`, date_depot: `${String(1 + (i % 28)).padStart(2, '0')}/0${1 + (i % 9)}/2025` }));
    for (const [colonne, sens] of [['date_depot', 'desc'], ['nom_client', 'asc']] as const) {
      const triee = trierMemorise(reparations, source, colonne, sens);
      let precedent = null as ReturnType<typeof filtrerDepuis<ValeursFiche>> | null;
      for (const recherche of ['1', '12', '124', 'client 1249', '']) {
        precedent = filtrerDepuis(reparations, precedent, triee, recherche, 'TOUS');
        expect(precedent.resultat, `${colonne} ${recherche}`).toEqual(filtrerFiches(reparations, trierFiches(reparations, source, colonne, sens), recherche, 'TOUS'));
      }
    }
  });
});

describe('sort', () => {
  it('keeps one sorted list per list object and sort, equal to a fresh sort', () => {
    const triee = trierMemorise(reparations, LISTE, 'date_depot', 'desc');
    expect(trierMemorise(reparations, LISTE, 'date_depot', 'desc')).toBe(triee);
    expect(triee).toEqual(trierFiches(reparations, LISTE, 'date_depot', 'desc'));
    expect(trierMemorise(reparations, LISTE, 'date_depot', 'asc')).toEqual(trierFiches(reparations, LISTE, 'date_depot', 'asc'));
    expect(trierMemorise(reparations, [...LISTE], 'date_depot', 'desc')).not.toBe(triee);
  });

  it.each([
    { colonne: 'date_depot', sens: 'asc' as const, ids: ['d4', 'c3', 'a1', 'b2'] },
    { colonne: 'date_depot', sens: 'desc' as const, ids: ['b2', 'a1', 'c3', 'd4'] },
    { colonne: 'montant_total', sens: 'asc' as const, ids: ['d4', 'b2', 'c3', 'a1'] },
    { colonne: 'montant_total', sens: 'desc' as const, ids: ['a1', 'c3', 'b2', 'd4'] },
    // French collation: accents and case do not push "élodie" after "Samba"
    { colonne: 'nom_client', sens: 'asc' as const, ids: ['a1', 'd4', 'c3', 'b2'] },
    { colonne: null, sens: 'asc' as const, ids: ['a1', 'b2', 'c3', 'd4'] },
  ])('$colonne $sens → $ids', ({ colonne, sens, ids }) => {
    expect(trierFiches(reparations, LISTE, colonne, sens).map((f) => f.id)).toEqual(ids);
  });

  describe('over 3,000 records with many equal keys: the order of a plain stable sort', () => {
    const NOMS = ['Écran', 'ecran', 'Samba', 'élodie', '', 'Stock — faible', 'İstanbul', 'samba'];
    const GRANDE = Array.from({ length: 3000 }, (_, i) =>
      fiche(`t-${i}`, { nom_client: NOMS[(i * 7) % NOMS.length], date_depot: i % 13 === 0 ? '' : `${String(1 + (i % 28)).padStart(2, '0')}/0${1 + (i % 3)}/2025`, statut: i % 5 ? 'En attente pièce' : 'Annulée' }),
    );
    const jour = (v: unknown) => String(v ?? '').replace(/^(\d{2})\/(\d{2})\/(\d{4})$/, '$3-$2-$1');
    const collation = new Intl.Collator('fr');
    it.each([
      { colonne: 'date_depot', comparer: (a: ValeursFiche, b: ValeursFiche) => (jour(a.date_depot) < jour(b.date_depot) ? -1 : jour(a.date_depot) > jour(b.date_depot) ? 1 : 0) },
      { colonne: 'nom_client', comparer: (a: ValeursFiche, b: ValeursFiche) => collation.compare(String(a.nom_client), String(b.nom_client)) },
      { colonne: 'statut', comparer: (a: ValeursFiche, b: ValeursFiche) => collation.compare(String(a.statut), String(b.statut)) },
    ])('$colonne', ({ colonne, comparer }) => {
      for (const sens of ['asc', 'desc'] as const) {
        const attendu = GRANDE.map((f, i) => ({ f, i }))
          .sort((x, y) => comparer(x.f, y.f) * (sens === 'asc' ? 1 : -1) || x.i - y.i)
          .map(({ f }) => f.id);
        expect(trierFiches(reparations, GRANDE, colonne, sens).map((f) => f.id), sens).toEqual(attendu);
        expect(trierMemorise(reparations, GRANDE, colonne, sens).map((f) => f.id), sens).toEqual(attendu);
      }
    });
  });

  it('keeps equal keys in loading order in both directions', () => {
    const egaux = ['x', 'y', 'z'].map((id) => fiche(id, { statut: 'Diagnostic en cours' }));
    expect(trierFiches(reparations, egaux, 'statut', 'asc').map((f) => f.id)).toEqual(['x', 'y', 'z']);
    expect(trierFiches(reparations, egaux, 'statut', 'desc').map((f) => f.id)).toEqual(['x', 'y', 'z']);
  });
});

describe('indicators', () => {
  const valeurs = (fiches: ValeursFiche[]) =>
    reparations.indicateurs.map((i) => i.formule(fichesPourIndicateurs(fiches)));
  it.each([
    { nom: 'samples left out once a real record is listed', recherche: '', filtre: 'TOUS', attendu: [54000, 0, 1, 3] },
    { nom: 'filter and search narrow the real records', recherche: 'loubaki', filtre: 'En attente pièce', attendu: [45000, 0, 0, 1] },
    { nom: 'only samples left: they are counted', recherche: 'mavoungou', filtre: 'En attente pièce', attendu: [10000, 0, 0, 1] },
    { nom: 'nothing listed', recherche: 'zzz', filtre: 'TOUS', attendu: [0, 0, 0, 0] },
  ])('$nom', ({ recherche, filtre, attendu }) => {
    expect(valeurs(filtrerFiches(reparations, LISTE, recherche, filtre))).toEqual(attendu);
  });
});

describe('indicators added from kept shares over a search', () => {
  const NOMS = ['Écran Loubaki', 'Samba', 'Stock faible — Commander', 'İstanbul', 'Ngoma'];
  const STATUTS = ['En attente pièce', 'Diagnostic en cours', 'Annulée', 'Réparation terminée'];
  const creer = (i: number) =>
    fiche(`id-${i}`, {
      nom_client: `${NOMS[i % NOMS.length]} ${i}`,
      // Fractions, texts and blanks: the sums must agree to the last bit.
      montant_total: i % 11 === 0 ? '' : i % 5 === 0 ? `${i}.35` : 1000 + i * 0.1,
      statut: STATUTS[i % STATUTS.length],
      est_exemple: i % 97 === 0,
    });
  const plainScan = (liste: readonly ValeursFiche[], recherche: string, filtre: string) =>
    reparations.indicateurs.map((ind) => ind.formule(fichesPourIndicateurs(filtrerFiches(reparations, liste, recherche, filtre))));

  it('gives the formulas\' values while narrowing, widening, sorting and while records are written and removed', () => {
    let liste: ValeursFiche[] = Array.from({ length: 3000 }, (_, i) => creer(i));
    const etapes: [string, string][] = [
      ['', 'TOUS'], ['2', 'TOUS'], ['29', 'TOUS'], ['2', 'TOUS'], ['écran', 'TOUS'], ['— com', 'Annulée'],
      ['i̇stanbul', 'TOUS'], ['id-97 ', 'TOUS'], ['id-0 ', 'TOUS'], ['zzz', 'TOUS'], ['', 'Annulée'], ['1', 'Diagnostic en cours'],
    ];
    let precedent = null as ReturnType<typeof filtrerDepuis<ValeursFiche>> | null;
    for (const [n, [recherche, filtre]] of etapes.entries()) {
      if (n === 6) {
        // Written and removed while a search is active: a new list object, as the kept copy publishes.
        liste = [creer(5000), creer(5001), ...liste.filter((f) => !['id-2', 'id-29', 'id-290'].includes(String(f.id)))];
      }
      for (const source of [liste, trierMemorise(reparations, liste, 'montant_total', 'desc')]) {
        precedent = filtrerDepuis(reparations, precedent, source, recherche, filtre);
        const attendu = plainScan(source, recherche, filtre);
        expect({ recherche, filtre, valeurs: valeursIndicateurs(reparations, precedent.resultat) }).toEqual({ recherche, filtre, valeurs: attendu });
      }
    }
  });
});

describe('status badge colours of the catalogue', () => {
  const ATTENDU: Record<string, string> = {
    'Réparation terminée': 'vert', 'Restitué & Payé': 'vert', 'Diagnostic en cours': 'orange',
    'En attente pièce': 'orange', 'Irréparable / Retour': 'bleu',
    'En cours de test': 'orange', 'Disponible vitrine': 'bleu', 'Réservé acompte': 'bleu', 'Vendu & Garanti 3 mois': 'bleu',
    'En stock': 'bleu', 'Stock faible — Commander': 'bleu', 'Dernière pièce': 'bleu', Rupture: 'bleu',
    'Actif — Fiable': 'vert', 'Garantie en cours': 'orange', 'Client fidèle': 'bleu', 'Grossiste vérifié': 'bleu',
    Validée: 'vert', 'En attente retrait': 'orange', Rapprochée: 'bleu',
    Annulée: 'rouge', Archivée: 'gris',
  };
  const statuts = [...MODULES.flatMap((m) => m.champs.find((c) => c.type === 'statut')!.options!), 'Annulée', 'Archivée'];
  it.each(statuts)('%s', (statut) => {
    expect(couleurBadge(statut)).toBe(ATTENDU[statut]);
  });
});

describe('record label', () => {
  it.each([
    { id: 'module1', valeurs: { numero_fiche: 'REP-2026-0001', nom_client: 'X' }, attendu: 'REP-2026-0001' },
    { id: 'module2', valeurs: { code_appareil: ' APP-1 ', numero_imei: '35' }, attendu: 'APP-1' },
    { id: 'module3', valeurs: { designation: 'Écran A55', code_piece: 'CAI-1' }, attendu: 'Écran A55' },
    { id: 'module3', valeurs: { designation: '  ', code_piece: 'CAI-1' }, attendu: 'CAI-1' },
    { id: 'module4', valeurs: { nom_complet: 'Didier', code_contact: 'CLI-1' }, attendu: 'Didier' },
    { id: 'module5', valeurs: { numero_piece: 'CAI-9', reference_dossier: 'R' }, attendu: 'CAI-9' },
    { id: 'module5', valeurs: { numero_piece: '', reference_dossier: '' }, attendu: 'id-1' },
  ])('$id $valeurs → $attendu', ({ id, valeurs, attendu }) => {
    expect(libelleFiche(moduleParId(id), { id: 'id-1', ...valeurs })).toBe(attendu);
  });
});
