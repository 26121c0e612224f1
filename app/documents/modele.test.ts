import { describe, expect, it } from 'vitest';
import { MODULES, PROFIL_PAR_DEFAUT, appliquerCalculs, fusionnerProfil, moduleParId, type DescripteurModule } from '../records';
import { construireDocument, construireDocumentFiche, construireDocumentListe, colonnesListe, type ContexteDocument } from './modele';
import { nombrePersonnalisations, preferencesTableauVides } from './alignement';
import { appliquerChoix } from './mode-alignement';
import type { FicheDocument, Orientation, PreferencesTableau } from './types';

const NBSP = '\u00a0';
const MAINTENANT = new Date(2026, 10, 29, 10, 30);
const REPARATIONS = moduleParId('module1');
const CONTACTS = moduleParId('module4');

/** The module's samples as stored records: computed fields filled, ids given. */
function fiches(module: DescripteurModule, nombre: number): FicheDocument[] {
  return module.exemples.slice(0, nombre).map((v, i) => ({ ...appliquerCalculs(module, { ...v }), id: `id-${module.id}-${i}-abcdefgh` }));
}

function contexte(module: DescripteurModule, tableau?: PreferencesTableau): ContexteDocument {
  return { module, profil: fusionnerProfil({}), tableau, maintenant: MAINTENANT };
}

describe('record document', () => {
  const [reparation] = fiches(REPARATIONS, 1);

  it('portrait: two columns, one row per field, 34/66 widths, all left', () => {
    const doc = construireDocumentFiche(contexte(REPARATIONS), reparation, 'Fiche réparation', 'portrait');
    expect(doc.entetes).toEqual(['Rubrique', 'Information enregistrée']);
    expect(doc.lignes).toHaveLength(REPARATIONS.champs.length);
    expect(doc.lignes).toHaveLength(15);
    expect(doc.largeursColonnes).toEqual([34, 66]);
    expect(doc.alignements).toEqual(['left', 'left']);
    expect(doc.alignementsEntetes).toEqual([{ h: 'left' }, { h: 'left' }]);
    expect(doc.alignementsCellules.flat().every((s) => s.h === 'left')).toBe(true);
    expect(doc.lignes[0]).toEqual(['N° fiche atelier', 'ATL-REP-001']);
    expect(doc).toMatchObject({
      titre: 'Fiche réparation',
      reference: 'ATL-REP-001',
      dateDocument: '29/11/2026',
      signable: true,
      orientation: 'portrait',
      densiteTableau: 'normal',
    });
    expect(doc.ligneTotaux).toBeUndefined();
  });

  it('landscape: four columns, pair i beside pair i + h, the last right half empty', () => {
    const doc = construireDocumentFiche(contexte(REPARATIONS), reparation, 'Fiche réparation', 'landscape');
    expect(doc.entetes).toEqual(['Rubrique', 'Information', 'Rubrique', 'Information']);
    expect(doc.largeursColonnes).toEqual([19, 31, 19, 31]);
    expect(doc.lignes).toHaveLength(8);
    expect(doc.lignes[0]).toEqual(['N° fiche atelier', 'ATL-REP-001', 'Tarif prestation', `45${NBSP}000 FCFA`]);
    expect(doc.lignes[6].slice(0, 1).concat(doc.lignes[6][2])).toEqual(['IMEI / N° série', 'État réception (code verrou, SIM/SD retirées, garantie 30 jours)']);
    expect(doc.lignes[7]).toEqual(['Qté interventions', '1', '', '']);
    expect(doc.alignements).toEqual(['left', 'left', 'left', 'left']);
    expect(doc.alignementsCellules).toHaveLength(8);
  });

  it.each([
    { cas: 'amount typed', cle: 'prix_unitaire', valeur: 28000, attendu: `28${NBSP}000 FCFA` },
    { cas: 'computed amount', cle: 'reste_a_payer', valeur: 13000, attendu: `13${NBSP}000 FCFA` },
    { cas: 'amount left empty', cle: 'montant_verse', valeur: '', attendu: '0 FCFA' },
    { cas: 'text trimmed', cle: 'nom_client', valeur: '  Mme Samba  ', attendu: 'Mme Samba' },
    { cas: 'blank text', cle: 'numero_imei', valeur: '   ', attendu: '—' },
    { cas: 'missing value', cle: 'numero_imei', valeur: undefined, attendu: '—' },
    { cas: 'whole number as text', cle: 'quantite', valeur: 2, attendu: '2' },
  ])('value of $cas ($cle = $valeur) reads "$attendu"', ({ cle, valeur, attendu }) => {
    const doc = construireDocumentFiche(contexte(REPARATIONS), { ...reparation, [cle]: valeur }, 't', 'portrait');
    const libelle = REPARATIONS.champs.find((c) => c.cle === cle)!.libelle;
    expect(doc.lignes.find((l) => l[0] === libelle)?.[1]).toBe(attendu);
  });

  it('amounts carry the profile currency', () => {
    const profil = fusionnerProfil({ devise: 'CDF' });
    const doc = construireDocumentFiche({ ...contexte(REPARATIONS), profil }, reparation, 't', 'portrait');
    expect(doc.lignes.find((l) => l[0] === 'Tarif prestation')?.[1]).toBe(`45${NBSP}000 CDF`);
  });

  it.each([
    { cas: 'first list column', valeur: 'ATL-REP-009', attendu: 'ATL-REP-009' },
    { cas: 'blank first column', valeur: '  ', attendu: '0f1e2d3c' },
    { cas: 'missing first column', valeur: undefined, attendu: '0f1e2d3c' },
  ])('reference from the $cas', ({ valeur, attendu }) => {
    const fiche = { ...reparation, id: '0f1e2d3c-4b5a-4000-8000-000000000000', numero_fiche: valeur };
    expect(construireDocumentFiche(contexte(REPARATIONS), fiche, 't', 'portrait').reference).toBe(attendu);
  });

  it('keeps the profile parts a document shows, not the country or currency', () => {
    const profil = fusionnerProfil({ nomOrganisme: 'Atelier Talven', niveaux: ['Agence Poto-Poto'], afficherLogo: true, logoDataUrl: 'data:image/png;base64,AA' });
    const doc = construireDocumentFiche({ ...contexte(REPARATIONS), profil }, reparation, 't', 'portrait');
    expect(doc.structure).toMatchObject({ nomOrganisme: 'Atelier Talven', niveaux: ['Agence Poto-Poto'], afficherLogo: true, logoDataUrl: 'data:image/png;base64,AA', signataireFonction: 'Le Responsable' });
    expect(doc.structure).not.toHaveProperty('devise');
    expect(doc.structure).not.toHaveProperty('paysCode');
  });
});

describe('list document columns', () => {
  it.each([
    { orientation: 'portrait' as Orientation, attendu: ['numero_fiche', 'date_depot', 'nom_client', 'modele_appareil', 'montant_total', 'reste_a_payer'] },
    {
      orientation: 'landscape' as Orientation,
      attendu: ['numero_fiche', 'date_depot', 'nom_client', 'modele_appareil', 'montant_total', 'reste_a_payer', 'date_livraison', 'type_panne', 'numero_imei'],
    },
  ])('repairs in $orientation', ({ orientation, attendu }) => {
    expect(colonnesListe(REPARATIONS, orientation)).toEqual(attendu);
    const doc = construireDocumentListe(contexte(REPARATIONS), fiches(REPARATIONS, 2), 'État', orientation);
    expect(doc.entetes).toEqual(attendu.map((cle) => REPARATIONS.champs.find((c) => c.cle === cle)!.libelle));
  });

  it.each(MODULES.flatMap((module) => (['portrait', 'landscape'] as const).map((orientation) => ({ module, orientation }))))(
    '$module.id in $orientation: the list columns first, no text area, within the format',
    ({ module, orientation }) => {
      const colonnes = colonnesListe(module, orientation);
      expect(colonnes.slice(0, module.colonnes.length)).toEqual(module.colonnes.slice(0, colonnes.length));
      expect(colonnes.length).toBeLessThanOrEqual(orientation === 'portrait' ? 6 : 9);
      expect(new Set(colonnes).size).toBe(colonnes.length);
      const ajoutees = colonnes.slice(module.colonnes.length);
      expect(ajoutees.every((cle) => module.champs.find((c) => c.cle === cle)?.type !== 'textarea')).toBe(true);
    },
  );

  it('cuts a descriptor with more list columns than the format holds', () => {
    const large = { ...REPARATIONS, colonnes: REPARATIONS.champs.map((c) => c.cle) };
    expect(colonnesListe(large, 'portrait')).toEqual(large.colonnes.slice(0, 6));
    expect(colonnesListe(large, 'landscape')).toEqual(large.colonnes.slice(0, 9));
  });
});

describe('list document rows and totals', () => {
  it('two repairs: "TOTAL (2)" with the sums of the two amount columns', () => {
    const doc = construireDocumentListe(contexte(REPARATIONS), fiches(REPARATIONS, 2), 'État', 'portrait');
    expect(doc.lignes[1]).toEqual(['ATL-REP-002', '29/11/2026', 'Mme Estelle Samba', 'iPhone 13 128 Go (Noir Minuit)', `28${NBSP}000 FCFA`, `13${NBSP}000 FCFA`]);
    expect(doc.ligneTotaux).toEqual(['TOTAL (2)', '', '', '', `73${NBSP}000 FCFA`, `13${NBSP}000 FCFA`]);
    expect(doc.reference).toBeUndefined();
    expect(doc).toMatchObject({ titre: 'État', signable: true, orientation: 'portrait', dateDocument: '29/11/2026' });
  });

  it('one record: no totals, its first column as reference', () => {
    const doc = construireDocumentListe(contexte(REPARATIONS), fiches(REPARATIONS, 1), 'État', 'landscape');
    expect(doc.ligneTotaux).toBeUndefined();
    expect(doc.reference).toBe('ATL-REP-001');
  });

  it('no record: no totals, no reference, no rows', () => {
    const doc = construireDocumentListe(contexte(REPARATIONS), [], 'État', 'portrait');
    expect(doc).toMatchObject({ lignes: [], alignementsCellules: [] });
    expect(doc.ligneTotaux).toBeUndefined();
    expect(doc.reference).toBeUndefined();
  });

  it('contacts have no amount column, so no totals row', () => {
    const doc = construireDocumentListe(contexte(CONTACTS), fiches(CONTACTS, 3), 'État', 'landscape');
    expect(doc.lignes).toHaveLength(3);
    expect(doc.ligneTotaux).toBeUndefined();
  });

  it.each([
    { cas: 'text that is no number', valeur: 'beaucoup', attendu: `28${NBSP}000 FCFA` },
    { cas: 'missing value', valeur: undefined, attendu: `28${NBSP}000 FCFA` },
    { cas: 'numeric text', valeur: '1000', attendu: `29${NBSP}000 FCFA` },
  ])('totals count $cas ($valeur) as its number or 0', ({ valeur, attendu }) => {
    const [a, b] = fiches(REPARATIONS, 2);
    const doc = construireDocumentListe(contexte(REPARATIONS), [{ ...a, montant_total: valeur }, b], 'État', 'portrait');
    expect(doc.ligneTotaux?.[4]).toBe(attendu);
  });

  it('an amount in the first column still leaves the first cell to the label', () => {
    const module = { ...REPARATIONS, colonnes: ['montant_total', 'nom_client'] };
    const doc = construireDocumentListe(contexte(module), fiches(REPARATIONS, 2), 'État', 'portrait');
    expect(doc.ligneTotaux).toEqual(['TOTAL (2)', '']);
  });

  it('list values are shown as text, not trimmed or dashed', () => {
    const [a, b] = fiches(REPARATIONS, 2);
    const doc = construireDocumentListe(contexte(REPARATIONS), [{ ...a, nom_client: undefined }, b], 'État', 'portrait');
    expect(doc.lignes[0][2]).toBe('');
  });

  it('styles follow the module preferences; header and body resolved apart', () => {
    const tableau: PreferencesTableau = {
      densiteGlobale: 'compact',
      colonnes: { montant_total: { h: 'center' } },
      cellules: { '__header__::nom_client': { h: 'right', v: 'top' }, 'id-module1-1-abcdefgh::montant_total': { pad: 'confort' } },
    };
    const doc = construireDocumentListe(contexte(REPARATIONS, tableau), fiches(REPARATIONS, 2), 'État', 'portrait');
    expect(doc.densiteTableau).toBe('compact');
    expect(doc.alignements).toEqual(['center', 'center', 'right', 'left', 'center', 'right']);
    expect(doc.alignementsEntetes[2]).toEqual({ h: 'right', v: 'top', pad: 'compact' });
    expect(doc.alignementsCellules[0][2]).toEqual({ h: 'left', v: 'middle', pad: 'compact' });
    expect(doc.alignementsCellules[0][4]).toEqual({ h: 'center', v: 'middle', pad: 'compact' });
    expect(doc.alignementsCellules[1][4]).toEqual({ h: 'center', v: 'middle', pad: 'confort' });
  });

  it('without preferences: default alignments and density normal', () => {
    const doc = construireDocumentListe(contexte(REPARATIONS, preferencesTableauVides()), fiches(REPARATIONS, 2), 'État', 'portrait');
    expect(doc.densiteTableau).toBe('normal');
    expect(doc.alignements).toEqual(['center', 'center', 'left', 'left', 'right', 'right']);
    expect(doc.largeursColonnes).toBeUndefined();
  });
});

describe('which document a request builds', () => {
  const deux = fiches(REPARATIONS, 2);
  it.each([
    { type: 'fiche' as const, nombre: 1, entete: 'Rubrique' },
    { type: 'fiche' as const, nombre: 2, entete: 'N° fiche atelier' },
    { type: 'liste' as const, nombre: 1, entete: 'N° fiche atelier' },
    { type: 'liste' as const, nombre: 2, entete: 'N° fiche atelier' },
  ])('kind $type with $nombre record(s) starts with "$entete"', ({ type, nombre, entete }) => {
    const doc = construireDocument(contexte(REPARATIONS), deux.slice(0, nombre), 't', 'portrait', type);
    expect(doc.entetes[0]).toBe(entete);
  });

  it('the default profile is used as given', () => {
    const doc = construireDocument({ module: REPARATIONS, profil: PROFIL_PAR_DEFAUT, maintenant: MAINTENANT }, deux, 't', 'portrait', 'liste');
    expect(doc.structure.nomOrganisme).toBe(PROFIL_PAR_DEFAUT.nomOrganisme);
  });
});

describe('a column set to centre in alignment mode', () => {
  it('moves the list document, leaves the record document left, and counts once', () => {
    const prefs = appliquerChoix(preferencesTableauVides(), { idFiche: 'id-module1-0-abcdefgh', cle: 'montant_total', ligne: 1 }, 'colonne', {
      attribut: 'h',
      valeur: 'center',
    });
    const [a, b] = fiches(REPARATIONS, 2);
    const liste = construireDocumentListe(contexte(REPARATIONS, prefs), [a, b], 'État', 'landscape');
    expect(liste.alignements[4]).toBe('center');
    expect(liste.alignementsEntetes[4].h).toBe('center');
    expect(liste.alignementsCellules.map((ligne) => ligne[4].h)).toEqual(['center', 'center']);
    const fiche = construireDocument(contexte(REPARATIONS, prefs), [a], 't', 'portrait', 'fiche');
    expect(fiche.alignements).toEqual(['left', 'left']);
    expect(nombrePersonnalisations(prefs)).toBe(1);
  });
});
