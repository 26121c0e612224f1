import 'fake-indexeddb/auto';
import { describe, expect, it } from 'vitest';

import {
  ecrivainLocal,
  lireJournalRecent,
  listerFiches,
  moduleParId,
  surChangement,
  verifierJournal,
  type EcrivainFiches,
  type ValeursFiche,
} from '../records';
import { baseIsoleeParTest } from '../records/stockage/test-outils';
import { contenuCsv } from './csvExport';
import {
  analyserLigneCsv,
  colonnesCsv,
  importerCsv,
  lignesCsv,
  LIGNES_CSV_MAX,
  LOT_IMPORT_CSV,
  MESSAGES_IMPORT_CSV,
  nombreCsv,
  producteurAuto,
} from './csvImport';

baseIsoleeParTest();

const REPARATIONS = moduleParId('module1');
const MIDI = new Date(2026, 10, 29, 12, 0, 0, 0);
const horlogeFixe = () => MIDI;

/** Keeps what it is given; refuses the records for which `refuser` holds. */
function ecrivainEssai(refuser: (fiche: ValeursFiche) => boolean = () => false) {
  const ecrites: { table: string; fiche: ValeursFiche }[] = [];
  const ecrivain: EcrivainFiches = {
    async ecrire(table, fiche) {
      if (refuser(fiche)) return { ok: false, message: "Enregistrement refusé par l'appareil maître." };
      ecrites.push({ table, fiche });
      return { ok: true };
    },
    async supprimer() {
      return { ok: true };
    },
  };
  return { ecrivain, ecrites };
}

describe('analyse d’une ligne', () => {
  it.each([
    ['a;b;c', ';', ['a', 'b', 'c']],
    [' a ; b ;c ', ';', ['a', 'b', 'c']],
    ['"A;B";c', ';', ['A;B', 'c']],
    ['"dit ""OK""";x', ';', ['dit "OK"', 'x']],
    ['"a,b",c', ',', ['a,b', 'c']],
    ['a,b;c', ';', ['a,b', 'c']],
    ['a;;', ';', ['a', '', '']],
    ['', ';', ['']],
    ['  "  x  "  ;y', ';', ['x', 'y']],
    // a quote in the middle of a cell toggles quoting too
    ['6,1" OLED;x', ';', ['6,1 OLED;x']],
  ])('%j avec %j', (ligne, separateur, attendu) => {
    expect(analyserLigneCsv(ligne, separateur), ligne).toEqual(attendu);
  });
});

describe('découpe du fichier en lignes', () => {
  it.each([
    ['\uFEFFa;b\r\n1;2', ['a;b', '1;2'], ';'],
    ['a,b\n1,2\n', ['a,b', '1,2'], ','],
    ['a;b\r\n\r\n   \r\n1;2\r\n', ['a;b', '1;2'], ';'],
    ['\n\na,b;c\n1', ['a,b;c', '1'], ';'],
    // a quoted multi-line note stays in its line, blank lines inside included
    ['a;b\r\n1;"x\r\n\r\ny"\r\n2;z', ['a;b', '1;"x\n\ny"', '2;z'], ';'],
    // a stray quote inside a text does not swallow the next lines
    ['a;b\n6,1" OLED;x\n2;z', ['a;b', '6,1" OLED;x', '2;z'], ';'],
    // a quoted cell left open to the end of the file: one record per line from there on
    ['a;b\n1;"ouvert\n2;z\n\n3;w\n', ['a;b', '1;"ouvert', '2;z', '3;w'], ';'],
    ['a;b\r\n1;"x\r\ny"\r\n2;"ouvert ""cité""\r\n3;w', ['a;b', '1;"x\ny"', '2;"ouvert ""cité""', '3;w'], ';'],
  ])('%j', (texte, lignes, separateur) => {
    expect(lignesCsv(texte), JSON.stringify(texte)).toEqual({ lignes, separateur });
  });
});

describe('colonnes par clé ou par libellé', () => {
  it.each([
    [['numero_fiche', 'nom_client'], { 0: 'numero_fiche', 1: 'nom_client' }],
    [['N° fiche atelier', 'Nom du client'], { 0: 'numero_fiche', 1: 'nom_client' }],
    [['NOM DU CLIENT', 'inconnue', 'QUANTITE'], { 0: 'nom_client', 2: 'quantite' }],
    [['Total réparation', 'id', ''], { 0: 'montant_total' }],
  ])('%j', (entetes, attendu) => {
    const colonnes = colonnesCsv(REPARATIONS, entetes);
    expect(Object.fromEntries([...colonnes].map(([i, c]) => [i, c.cle])), entetes.join('|')).toEqual(attendu);
  });
});

describe('nombres lus', () => {
  it.each([
    ['12,5', 12.5],
    ['45 000', 45000],
    ['45\u202f000', 45000],
    ['', 0],
    ['abc', 0],
    ['-3', -3],
    ['1,5,2', 0],
  ])('%j → %d', (cellule, attendu) => {
    expect(nombreCsv(cellule), cellule).toBe(attendu);
  });
});

describe('valeurs automatiques', () => {
  it('donne des références distinctes dans la même milliseconde, et la date du jour', () => {
    const auto = producteurAuto(horlogeFixe);
    const champ = REPARATIONS.champs.find((c) => c.cle === 'numero_fiche')!;
    const refs = [auto(champ), auto(champ), auto(champ)];
    expect(new Set(refs).size).toBe(3);
    for (const ref of refs) expect(ref).toMatch(/^REP-2026-\d{4}$/);
    expect(auto(REPARATIONS.champs.find((c) => c.cle === 'date_depot')!)).toBe('29/11/2026');
    expect(auto(REPARATIONS.champs.find((c) => c.cle === 'nom_client')!)).toBeUndefined();
  });
});

describe('import CSV', () => {
  it.each([
    ['numero_fiche;nom_client;quantite;prix_unitaire\r\nREP-9;Zoé;2;1500', { numero_fiche: 'REP-9', nom_client: 'Zoé', quantite: 2, prix_unitaire: 1500, montant_total: 3000 }],
    ['N° fiche atelier;Nom du client;Tarif prestation\nREP-9;Zoé;12,5', { numero_fiche: 'REP-9', nom_client: 'Zoé', prix_unitaire: 12.5 }],
    ['numero_fiche,nom_client,Qté interventions\nREP-9,Zoé,', { numero_fiche: 'REP-9', nom_client: 'Zoé', quantite: 0 }],
    ['nom_client;inconnue\nZoé;rien', { nom_client: 'Zoé', numero_fiche: 'REP-2026-0000', date_depot: '29/11/2026', date_livraison: '29/11/2026' }],
    ['nom_client;montant_total;reste_a_payer\nZoé;999;999', { montant_total: 0, reste_a_payer: 0 }],
    ['nom_client;quantite;prix_unitaire;montant_verse\nZoé;2;1000;500', { montant_total: 2000, reste_a_payer: 1500, est_exemple: false }],
  ])('%j', async (texte, attendu) => {
    const { ecrivain, ecrites } = ecrivainEssai();
    const resultat = await importerCsv(REPARATIONS, texte, { peutEcrire: true, ecrivain, maintenant: horlogeFixe });
    expect(resultat, texte).toEqual({ ok: true, message: '1 ligne(s) importée(s) depuis le fichier CSV.', importees: 1 });
    expect(ecrites[0].table).toBe('reparations_atelier');
    expect(ecrites[0].fiche, texte).toMatchObject(attendu);
  });

  it('laisse absent un champ sans colonne ni valeur automatique', async () => {
    const { ecrivain, ecrites } = ecrivainEssai();
    await importerCsv(REPARATIONS, 'nom_client\nZoé', { peutEcrire: true, ecrivain, maintenant: horlogeFixe });
    const fiche = ecrites[0].fiche;
    expect('quantite' in fiche).toBe(false);
    expect('numero_imei' in fiche).toBe(false);
    expect('id' in fiche).toBe(false);
    expect(fiche.numero_fiche).toMatch(/^REP-2026-\d{4}$/);
  });

  it('une ligne sans cellule pour une colonne la laisse absente', async () => {
    const { ecrivain, ecrites } = ecrivainEssai();
    await importerCsv(REPARATIONS, 'nom_client;quantite\nZoé', { peutEcrire: true, ecrivain, maintenant: horlogeFixe });
    expect('quantite' in ecrites[0].fiche).toBe(false);
  });

  it.each([
    ['lecteur', 'nom_client\nZoé', false, MESSAGES_IMPORT_CSV.lecteur],
    ['en-tête seul', '\uFEFFnom_client;quantite\r\n', true, 'Le fichier CSV ne contient aucune donnée à importer.'],
    ['fichier vide', '', true, 'Le fichier CSV ne contient aucune donnée à importer.'],
    ['aucune colonne connue', 'x;y\n1;2\n3;4', true, "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes."],
    ['un million de lignes', 'nom_client\n' + 'Zoé\n'.repeat(1_000_000), true, MESSAGES_IMPORT_CSV.tropGrand],
    ['une ligne de plus que permis', 'nom_client\n' + 'Zoé\n'.repeat(LIGNES_CSV_MAX + 1), true, MESSAGES_IMPORT_CSV.tropGrand],
    ['une ligne de 50 Mo', 'nom_client;observations\nZoé;' + 'x'.repeat(50_000_000), true, MESSAGES_IMPORT_CSV.tropGrand],
  ])('%s : rien écrit', async (_cas, texte, peutEcrire, message) => {
    const { ecrivain, ecrites } = ecrivainEssai();
    expect(await importerCsv(REPARATIONS, texte, { peutEcrire, ecrivain })).toEqual({ ok: false, message, importees: 0 });
    expect(ecrites).toEqual([]);
  });

  it("n'avale pas les lignes qui suivent un guillemet resté ouvert", async () => {
    const { ecrivain, ecrites } = ecrivainEssai();
    const texte = 'nom_client;observations\nAda;"jamais fermé\nZoé;ok\nLéo;ok';
    const resultat = await importerCsv(REPARATIONS, texte, { peutEcrire: true, ecrivain, maintenant: horlogeFixe });
    expect(resultat).toEqual({ ok: true, message: '3 ligne(s) importée(s) depuis le fichier CSV.', importees: 3 });
    expect(ecrites.map((e) => [e.fiche.nom_client, e.fiche.observations])).toEqual([
      ['Ada', 'jamais fermé'],
      ['Zoé', 'ok'],
      ['Léo', 'ok'],
    ]);
  });

  it('lit un fichier de plusieurs tranches : caractères et notes coupés entre deux tranches', async () => {
    // Lines of varied length, so that slice ends fall inside a two-byte character and inside a quoted note.
    const noms = Array.from({ length: 20_000 }, (_, i) => 'é'.repeat(1 + (i % 7)) + i + ' Client'.repeat(5));
    // Numbers given: the references of the same millisecond are not what this test is about.
    const lignes = noms.map((n, i) => (i % 5 === 0 ? `REP-${i};${n};"note\nsur deux lignes"` : `REP-${i};${n};`));
    const fichier = new Blob(['\uFEFFnumero_fiche;nom_client;observations\r\n' + lignes.join('\r\n')]);
    expect(fichier.size).toBeGreaterThan(1024 * 1024);
    const { ecrivain, ecrites } = ecrivainEssai();
    const progression: number[] = [];
    const resultat = await importerCsv(REPARATIONS, fichier, { peutEcrire: true, ecrivain, maintenant: horlogeFixe, surProgression: (f) => progression.push(f) });
    expect(resultat.importees).toBe(noms.length);
    expect(ecrites.map((e) => e.fiche.nom_client)).toEqual(noms);
    expect(ecrites.filter((e) => e.fiche.observations === 'note\nsur deux lignes')).toHaveLength(noms.length / 5);
    expect(progression.at(-1)).toBe(noms.length);
  });

  it('saute une ligne refusée sans la compter et poursuit', async () => {
    const { ecrivain, ecrites } = ecrivainEssai((f) => f.nom_client === 'Refusé');
    const texte = 'nom_client;quantite\nAda;1\nRefusé;2\nZoé;3';
    const resultat = await importerCsv(REPARATIONS, texte, { peutEcrire: true, ecrivain, maintenant: horlogeFixe });
    expect(resultat).toEqual({ ok: true, message: '2 ligne(s) importée(s) depuis le fichier CSV.', importees: 2 });
    expect(ecrites.map((e) => e.fiche.nom_client)).toEqual(['Ada', 'Zoé']);
  });

  it("compte pour refusée une ligne dont l'écriture lève une exception", async () => {
    const ecrivain: EcrivainFiches = {
      ecrire: async (_t, f) => {
        if (f.nom_client === 'Boum') throw new Error('boum');
        return { ok: true };
      },
      supprimer: async () => ({ ok: true }),
    };
    const resultat = await importerCsv(REPARATIONS, 'nom_client\nBoum\nZoé', { peutEcrire: true, ecrivain });
    expect(resultat.message).toBe('1 ligne(s) importée(s) depuis le fichier CSV.');
  });

  it('recrée les fiches exportées, totaux recalculés et notes sur plusieurs lignes comprises', async () => {
    const origines: ValeursFiche[] = REPARATIONS.exemples.map((e, i) => ({
      ...e,
      id: `id-${i}`,
      montant_total: 1,
      reste_a_payer: 1,
      observations: i === 0 ? 'A;B et "guillemets"\nsur deux lignes' : e.observations,
    }));
    const { ecrivain, ecrites } = ecrivainEssai();
    const texte = contenuCsv(REPARATIONS, origines);
    const resultat = await importerCsv(REPARATIONS, texte, { peutEcrire: true, ecrivain, maintenant: horlogeFixe });
    expect(resultat.importees).toBe(origines.length);
    ecrites.forEach(({ fiche }, i) => {
      const origine = origines[i];
      for (const champ of REPARATIONS.champs) {
        if (champ.type === 'calcule') continue;
        expect(fiche[champ.cle], `${i} ${champ.cle}`).toEqual(origine[champ.cle]);
      }
      const total = Number(origine.quantite) * Number(origine.prix_unitaire);
      expect(fiche.montant_total, `${i}`).toBe(total);
      expect(fiche.reste_a_payer, `${i}`).toBe(Math.max(0, total - Number(origine.montant_verse)));
      expect(fiche.id).toBeUndefined();
      expect(fiche.est_exemple).toBe(false);
    });
  });
});

describe('import CSV par lots dans le stockage', () => {
  it('écrit chaque ligne en sa fiche, avec son entrée CREATION chaînée, dans l’ordre du fichier', async () => {
    const n = 2 * LOT_IMPORT_CSV + 7;
    const texte = ['nom_client;quantite;prix_unitaire'].concat(Array.from({ length: n }, (_, i) => `Client ${i};1;${i}`)).join('\r\n');
    const progression: number[] = [];
    let evenements = 0;
    const arret = surChangement((tables) => {
      if (tables.has('reparations_atelier')) evenements++;
    });
    const resultat = await importerCsv(REPARATIONS, texte, {
      peutEcrire: true,
      ecrivain: ecrivainLocal('gerant', false),
      surProgression: (faites, total) => progression.push(faites, total),
    });
    arret();
    expect(resultat).toEqual({ ok: true, message: `${n} ligne(s) importée(s) depuis le fichier CSV.`, importees: n });
    expect(progression).toEqual([0, n, LOT_IMPORT_CSV, n, 2 * LOT_IMPORT_CSV, n, n, n]);
    // One event per lot: a screen keeping the table patches its copy three times, not n.
    expect(evenements).toBe(3);

    const fiches = await listerFiches('reparations_atelier');
    const parId = new Map(fiches.map((f) => [f.id, f]));
    const journal = (await lireJournalRecent(10_000)).reverse();
    expect(journal).toHaveLength(n);
    expect(journal.map((e) => parId.get(e.cible.replace('reparations_atelier:', ''))?.nom_client)).toEqual(
      Array.from({ length: n }, (_, i) => `Client ${i}`),
    );
    expect(journal.every((e) => e.action === 'CREATION' && e.details === 'version=1')).toBe(true);
    expect((await verifierJournal()).intact).toBe(true);
  });

  it('un lot refusé en bloc est repris ligne par ligne : seule la ligne fautive manque', async () => {
    const local = ecrivainLocal('gerant', false);
    const ecrivain: EcrivainFiches = {
      ...local,
      // A value the store cannot keep makes the whole lot's transaction fail.
      ecrire: (table, fiche) => local.ecrire(table, fiche.nom_client === 'Fautive' ? { ...fiche, f: () => 0 } : fiche),
      ecrireLot: (table, fiches) => local.ecrireLot!(table, fiches.map((f) => (f.nom_client === 'Fautive' ? { ...f, f: () => 0 } : f))),
    };
    const resultat = await importerCsv(REPARATIONS, 'nom_client\nAda\nFautive\nZoé', { peutEcrire: true, ecrivain });
    expect(resultat.message).toBe('2 ligne(s) importée(s) depuis le fichier CSV.');
    expect((await listerFiches('reparations_atelier')).map((f) => f.nom_client).sort()).toEqual(['Ada', 'Zoé']);
    expect((await verifierJournal()).intact).toBe(true);
  });
});
