import { describe, expect, it } from 'vitest';
import { MODULES, moduleParId } from '../records';
import { ID_ENTETE, alignementParDefaut, nombrePersonnalisations, preferencesTableauVides, resoudreStyle } from './alignement';
import { appliquerChoix, cibleInitiale, libelleCible, styleAffiche } from './mode-alignement';
import type { PreferencesTableau } from './types';

describe('default horizontal alignment', () => {
  it.each([
    // Numbers by type.
    { cle: 'prix_unitaire', type: 'montant', attendu: 'right' },
    { cle: 'poids', type: 'decimal', attendu: 'right' },
    { cle: 'quantite', type: 'entier', attendu: 'right' },
    { cle: 'date_stock', type: 'entier', attendu: 'right' },
    // Computed fields by the long word list.
    { cle: 'montant_total', type: 'calcule', attendu: 'right' },
    { cle: 'marge_nette', type: 'calcule', attendu: 'right' },
    { cle: 'nb_jours', type: 'calcule', attendu: 'right' },
    { cle: 'taux_marge', type: 'calcule', attendu: 'right' },
    { cle: 'delai', type: 'calcule', attendu: 'left' },
    { cle: 'tarif_calcule', type: 'calcule', attendu: 'left' },
    { cle: 'date_fin', type: 'calcule', attendu: 'center' },
    // Other types by the short word list.
    { cle: 'tarif_horaire', type: 'texte', attendu: 'right' },
    { cle: 'frais_port', type: 'select', attendu: 'right' },
    { cle: 'acompte', type: 'texte', attendu: 'right' },
    { cle: 'total_statut', type: 'statut', attendu: 'right' },
    { cle: 'note_client', type: 'texte', attendu: 'left' },
    { cle: 'nb_pieces', type: 'texte', attendu: 'left' },
    // Centred: dates, statuses, references.
    { cle: 'date_depot', type: 'date', attendu: 'center' },
    { cle: 'statut', type: 'statut', attendu: 'center' },
    { cle: 'numero_fiche', type: 'texte', attendu: 'center' },
    { cle: 'num_serie', type: 'texte', attendu: 'center' },
    { cle: 'code_contact', type: 'texte', attendu: 'center' },
    { cle: 'ref_article', type: 'texte', attendu: 'center' },
    { cle: 'matricule', type: 'texte', attendu: 'center' },
    { cle: 'immatriculation', type: 'texte', attendu: 'center' },
    { cle: 'prefixe', type: 'texte', attendu: 'center' },
    { cle: 'identifiant', type: 'texte', attendu: 'center' },
    { cle: 'id', type: 'texte', attendu: 'center' },
    { cle: 'id_client', type: 'texte', attendu: 'center' },
    { cle: 'identite', type: 'texte', attendu: 'left' },
    { cle: 'idee', type: 'texte', attendu: 'left' },
    { cle: 'grade_etat', type: 'select', attendu: 'center' },
    { cle: 'derniere_date', type: 'texte', attendu: 'center' },
    { cle: 'code_statut', type: 'select', attendu: 'center' },
    { cle: 'nom_client', type: 'texte', attendu: 'left' },
    { cle: 'observations', type: 'textarea', attendu: 'left' },
    { cle: 'telephone', type: 'texte', attendu: 'left' },
    // Case does not matter.
    { cle: 'Montant_Verse', type: 'TEXTE', attendu: 'right' },
    { cle: 'NUMERO', type: 'texte', attendu: 'center' },
    { cle: 'Qte', type: 'Montant', attendu: 'right' },
  ])('$cle ($type) → $attendu', ({ cle, type, attendu }) => {
    expect(alignementParDefaut(cle, type)).toBe(attendu);
  });

  it('every catalogue field gets one of the three', () => {
    for (const module of MODULES) {
      for (const champ of module.champs) expect(['left', 'center', 'right']).toContain(alignementParDefaut(champ.cle, champ.type));
    }
  });
});

describe('cell style resolution', () => {
  const prefs: PreferencesTableau = {
    densiteGlobale: 'confort',
    colonnes: { montant_total: { h: 'center', v: 'bottom' }, nom_client: { pad: 'compact' } },
    cellules: {
      'r1::montant_total': { h: 'left' },
      '__header__::montant_total': { v: 'top', pad: 'normal' },
      'r2::nom_client': { v: 'top' },
    },
  };
  const MONTANT = { cle: 'montant_total', type: 'calcule' };
  const NOM = { cle: 'nom_client', type: 'texte' };

  it.each([
    { cas: 'cell over column', id: 'r1', champ: MONTANT, attendu: { h: 'left', v: 'bottom', pad: 'confort' } },
    { cas: 'column over defaults', id: 'r9', champ: MONTANT, attendu: { h: 'center', v: 'bottom', pad: 'confort' } },
    { cas: 'header cell apart from body', id: ID_ENTETE, champ: MONTANT, attendu: { h: 'center', v: 'top', pad: 'normal' } },
    { cas: 'column padding over density', id: 'r1', champ: NOM, attendu: { h: 'left', v: 'middle', pad: 'compact' } },
    { cas: 'cell v with column pad', id: 'r2', champ: NOM, attendu: { h: 'left', v: 'top', pad: 'compact' } },
    { cas: 'nothing stored: defaults and density', id: 'r1', champ: { cle: 'date_depot', type: 'date' }, attendu: { h: 'center', v: 'middle', pad: 'confort' } },
  ])('$cas ($id, $champ.cle)', ({ id, champ, attendu }) => {
    expect(resoudreStyle(prefs, id, champ)).toEqual(attendu);
  });

  it.each([{ prefs: null }, { prefs: undefined }, { prefs: preferencesTableauVides() }])('without preferences ($prefs): defaults, middle, normal', ({ prefs: p }) => {
    expect(resoudreStyle(p, 'r1', { cle: 'reste_a_payer', type: 'calcule' })).toEqual({ h: 'right', v: 'middle', pad: 'normal' });
  });
});

describe('number of customisations', () => {
  it.each([
    { cas: 'none', prefs: preferencesTableauVides(), attendu: 0 },
    { cas: 'absent', prefs: null, attendu: 0 },
    { cas: 'density only', prefs: { ...preferencesTableauVides(), densiteGlobale: 'compact' as const }, attendu: 1 },
    { cas: 'one column', prefs: { ...preferencesTableauVides(), colonnes: { montant_total: { h: 'center' as const } } }, attendu: 1 },
    {
      cas: 'cells, columns and density',
      prefs: { densiteGlobale: 'confort' as const, colonnes: { a: { h: 'left' as const } }, cellules: { 'r::a': { v: 'top' as const }, '__header__::a': { pad: 'compact' as const } } },
      attendu: 4,
    },
  ])('$cas → $attendu', ({ prefs, attendu }) => {
    expect(nombrePersonnalisations(prefs)).toBe(attendu);
  });
});

describe('alignment mode', () => {
  const REPARATIONS = moduleParId('module1');
  const vides = preferencesTableauVides();

  it('turning on aims at the first column of the first record, scope cell', () => {
    expect(cibleInitiale(REPARATIONS, [{ id: 'r1' }, { id: 'r2' }])).toEqual({ cible: { idFiche: 'r1', cle: 'numero_fiche', ligne: 1 }, portee: 'cellule' });
    expect(cibleInitiale(REPARATIONS, [])).toBeNull();
  });

  it.each([
    { cible: null, attendu: 'Cliquez sur une cellule du tableau' },
    { cible: { idFiche: ID_ENTETE, cle: 'montant_total' }, attendu: 'En-tête · Total réparation' },
    { cible: { idFiche: 'r3', cle: 'nom_client', ligne: 3 }, attendu: 'Ligne 3 · Nom du client' },
  ])('target $cible reads "$attendu"', ({ cible, attendu }) => {
    expect(libelleCible(REPARATIONS, cible)).toBe(attendu);
  });

  it('column scope writes the column style, keeping its other attributes', () => {
    const avant: PreferencesTableau = { ...vides, colonnes: { montant_total: { v: 'top' } } };
    const apres = appliquerChoix(avant, { idFiche: 'r1', cle: 'montant_total', ligne: 1 }, 'colonne', { attribut: 'h', valeur: 'center' });
    expect(apres.colonnes).toEqual({ montant_total: { v: 'top', h: 'center' } });
    expect(apres.cellules).toEqual({});
    expect(avant.colonnes.montant_total).toEqual({ v: 'top' });
    expect(nombrePersonnalisations(apres)).toBe(1);
  });

  it('cell scope on the header writes under __header__', () => {
    const apres = appliquerChoix(vides, { idFiche: ID_ENTETE, cle: 'nom_client' }, 'cellule', { attribut: 'pad', valeur: 'confort' });
    expect(apres.cellules).toEqual({ '__header__::nom_client': { pad: 'confort' } });
    expect(apres.densiteGlobale).toBe('normal');
  });

  it.each([
    { choix: { attribut: 'pad', valeur: 'compact' } as const, densite: 'compact' },
    { choix: { attribut: 'h', valeur: 'right' } as const, densite: 'normal' },
    { choix: { attribut: 'v', valeur: 'top' } as const, densite: 'normal' },
  ])('without a target, $choix.attribut=$choix.valeur leaves density $densite', ({ choix, densite }) => {
    const apres = appliquerChoix(vides, null, 'cellule', choix);
    expect(apres).toEqual({ densiteGlobale: densite, colonnes: {}, cellules: {} });
  });

  it('the bar shows the target style, or left, middle and the density', () => {
    const prefs: PreferencesTableau = { densiteGlobale: 'confort', colonnes: { montant_total: { h: 'center' } }, cellules: {} };
    expect(styleAffiche(REPARATIONS, prefs, null)).toEqual({ h: 'left', v: 'middle', pad: 'confort' });
    expect(styleAffiche(REPARATIONS, prefs, { idFiche: 'r1', cle: 'montant_total' })).toEqual({ h: 'center', v: 'middle', pad: 'confort' });
    expect(styleAffiche(REPARATIONS, prefs, { idFiche: 'r1', cle: 'reste_a_payer' })).toEqual({ h: 'right', v: 'middle', pad: 'confort' });
  });
});
