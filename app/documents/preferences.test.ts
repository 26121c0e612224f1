import { describe, expect, it } from 'vitest';
import { CLE_LOCALE_DOC_ORIENTATION, CLE_LOCALE_TABLE_ALIGN, moduleParId } from '../records';
import type { StockageCle } from '../ui';
import { enregistrerOrientation, lireOrientation, lireOrientations, orientationsParDefaut, reinitialiserOrientations } from './orientation';
import {
  enregistrerPreferencesTableau,
  lirePreferencesTableau,
  lirePreferencesTableaux,
  reinitialiserPreferencesTableau,
} from './preferences-tableau';
import { preferencesTableauVides } from './alignement';

class StockageFaux implements StockageCle {
  valeurs = new Map<string, string>();
  constructor(initial: Record<string, string> = {}) {
    for (const [cle, valeur] of Object.entries(initial)) this.valeurs.set(cle, valeur);
  }
  getItem(cle: string) {
    return this.valeurs.get(cle) ?? null;
  }
  setItem(cle: string, valeur: string) {
    this.valeurs.set(cle, valeur);
  }
  removeItem(cle: string) {
    this.valeurs.delete(cle);
  }
}

/** A browser that refuses storage altogether. */
const refuse: StockageCle = {
  getItem: () => {
    throw new Error('SecurityError');
  },
  setItem: () => {
    throw new Error('QuotaExceededError');
  },
  removeItem: () => {
    throw new Error('SecurityError');
  },
};

const DEFAUTS = { fiche: 'portrait', liste: 'landscape', vierge: 'landscape', contrat: 'portrait', derniere: 'portrait' };

describe('orientation preferences', () => {
  it('defaults: the recommended orientation per kind, portrait last', () => {
    expect(orientationsParDefaut()).toEqual(DEFAUTS);
  });

  it.each([
    { cas: 'nothing stored', stocke: undefined, attendu: DEFAUTS },
    { cas: 'not JSON', stocke: '{fiche: landscape', attendu: DEFAUTS },
    { cas: 'JSON null', stocke: 'null', attendu: DEFAUTS },
    { cas: 'an array', stocke: '["landscape"]', attendu: DEFAUTS },
    { cas: 'a word', stocke: '"landscape"', attendu: DEFAUTS },
    { cas: 'a number', stocke: '42', attendu: DEFAUTS },
    { cas: 'all kinds set', stocke: '{"fiche":"landscape","liste":"portrait","vierge":"portrait","contrat":"landscape","derniere":"landscape"}', attendu: { fiche: 'landscape', liste: 'portrait', vierge: 'portrait', contrat: 'landscape', derniere: 'landscape' } },
    { cas: 'some kinds set', stocke: '{"liste":"portrait"}', attendu: { ...DEFAUTS, liste: 'portrait' } },
    { cas: 'unknown words and types', stocke: '{"fiche":"Landscape","liste":true,"vierge":null,"contrat":["portrait"],"derniere":1}', attendu: DEFAUTS },
    { cas: 'unknown kinds', stocke: '{"paysage":"landscape","__proto__":{"fiche":"landscape"}}', attendu: DEFAUTS },
  ])('$cas ($stocke)', ({ stocke, attendu }) => {
    const stockage = new StockageFaux(stocke === undefined ? {} : { [CLE_LOCALE_DOC_ORIENTATION]: stocke });
    expect(lireOrientations(stockage)).toEqual(attendu);
  });

  it.each([{ stockage: null }, { stockage: refuse }])('unreachable storage ($stockage) gives the defaults and never throws', ({ stockage }) => {
    expect(lireOrientations(stockage)).toEqual(DEFAUTS);
    expect(enregistrerOrientation(stockage, 'fiche', 'landscape')).toEqual({ ...DEFAUTS, fiche: 'landscape', derniere: 'landscape' });
    expect(reinitialiserOrientations(stockage)).toEqual(DEFAUTS);
  });

  it('setting a kind stores the whole object with that kind and the last choice', () => {
    const stockage = new StockageFaux({ [CLE_LOCALE_DOC_ORIENTATION]: '{"liste":"portrait","fiche":"bizarre"}' });
    enregistrerOrientation(stockage, 'vierge', 'portrait');
    expect(JSON.parse(stockage.getItem(CLE_LOCALE_DOC_ORIENTATION)!)).toEqual({ ...DEFAUTS, liste: 'portrait', vierge: 'portrait', derniere: 'portrait' });
    enregistrerOrientation(stockage, 'fiche', 'landscape');
    expect(lireOrientations(stockage)).toEqual({ ...DEFAUTS, liste: 'portrait', vierge: 'portrait', fiche: 'landscape', derniere: 'landscape' });
    expect(lireOrientation(stockage, 'fiche')).toBe('landscape');
  });

  it('an unknown orientation is not stored', () => {
    const stockage = new StockageFaux();
    enregistrerOrientation(stockage, 'fiche', 'oblique' as never);
    expect(stockage.getItem(CLE_LOCALE_DOC_ORIENTATION)).toBeNull();
  });

  it('resetting removes the key: portrait records, landscape lists and blank sheets again', () => {
    const stockage = new StockageFaux();
    enregistrerOrientation(stockage, 'fiche', 'landscape');
    enregistrerOrientation(stockage, 'liste', 'portrait');
    enregistrerOrientation(stockage, 'vierge', 'portrait');
    reinitialiserOrientations(stockage);
    expect(stockage.valeurs.has(CLE_LOCALE_DOC_ORIENTATION)).toBe(false);
    expect([lireOrientation(stockage, 'fiche'), lireOrientation(stockage, 'liste'), lireOrientation(stockage, 'vierge')]).toEqual(['portrait', 'landscape', 'landscape']);
  });
});

describe('table alignment preferences', () => {
  const REPARATIONS = moduleParId('module1');
  const CONTACTS = moduleParId('module4');
  const lire = (stocke: string) => lirePreferencesTableau(new StockageFaux({ [CLE_LOCALE_TABLE_ALIGN]: stocke }), REPARATIONS);

  it.each([
    { cas: 'not JSON', stocke: '{"module1":' },
    { cas: 'JSON null', stocke: 'null' },
    { cas: 'an array', stocke: '[{"densiteGlobale":"compact"}]' },
    { cas: 'a number', stocke: '7' },
    { cas: 'module entry not an object', stocke: '{"module1":"compact"}' },
    { cas: 'module entry an array', stocke: '{"module1":[1,2]}' },
    { cas: 'unknown density', stocke: '{"module1":{"densiteGlobale":"serre"}}' },
    { cas: 'members of the wrong type', stocke: '{"module1":{"densiteGlobale":3,"colonnes":[],"cellules":"x"}}' },
    { cas: 'styles with unknown values only', stocke: '{"module1":{"colonnes":{"montant_total":{"h":"justify","v":5,"pad":"large"}},"cellules":{"r1::nom_client":{}}}}' },
    { cas: 'styles that are not objects', stocke: '{"module1":{"colonnes":{"montant_total":"center","nom_client":null},"cellules":{"r1::nom_client":["left"]}}}' },
    { cas: 'columns of no field of the module', stocke: '{"module1":{"colonnes":{"inconnue":{"h":"left"},"__proto__":{"h":"left"}}}}' },
    { cas: 'cells of no field or without record', stocke: '{"module1":{"cellules":{"r1::inconnue":{"h":"left"},"nom_client":{"h":"left"},"::nom_client":{"h":"left"}}}}' },
    { cas: 'another module only', stocke: '{"module4":{"densiteGlobale":"compact"}}' },
  ])('$cas ($stocke) gives empty preferences', ({ stocke }) => {
    expect(lire(stocke)).toEqual(preferencesTableauVides());
  });

  it('keeps the known values of a mixed entry and drops the rest', () => {
    const prefs = lire(
      JSON.stringify({
        module1: {
          densiteGlobale: 'confort',
          colonnes: { montant_total: { h: 'center', v: 'haut', pad: 'compact', extra: 1 }, inconnue: { h: 'left' } },
          cellules: { '__header__::nom_client': { v: 'bottom', h: 'gauche' }, 'a::b::reste_a_payer': { pad: 'normal' }, 'r1::statut': { h: 7 } },
          autre: true,
        },
      }),
    );
    expect(prefs).toEqual({
      densiteGlobale: 'confort',
      colonnes: { montant_total: { h: 'center', pad: 'compact' } },
      cellules: { '__header__::nom_client': { v: 'bottom' }, 'a::b::reste_a_payer': { pad: 'normal' } },
    });
  });

  it('modules outside the catalogue are left out', () => {
    const stockage = new StockageFaux({ [CLE_LOCALE_TABLE_ALIGN]: '{"module9":{"densiteGlobale":"compact"},"module4":{"densiteGlobale":"compact"}}' });
    expect(lirePreferencesTableaux(stockage)).toEqual({ module4: { densiteGlobale: 'compact', colonnes: {}, cellules: {} } });
  });

  it.each([{ stockage: null }, { stockage: refuse }])('unreachable storage ($stockage) never throws', ({ stockage }) => {
    expect(lirePreferencesTableau(stockage, REPARATIONS)).toEqual(preferencesTableauVides());
    const voulu = { densiteGlobale: 'compact' as const, colonnes: { montant_total: { h: 'center' as const } }, cellules: {} };
    expect(enregistrerPreferencesTableau(stockage, REPARATIONS, voulu)).toEqual(voulu);
    expect(reinitialiserPreferencesTableau(stockage, REPARATIONS)).toEqual(preferencesTableauVides());
  });

  it("stores the module's whole entry beside the other modules'", () => {
    const stockage = new StockageFaux();
    enregistrerPreferencesTableau(stockage, CONTACTS, { densiteGlobale: 'compact', colonnes: {}, cellules: {} });
    enregistrerPreferencesTableau(stockage, REPARATIONS, { densiteGlobale: 'normal', colonnes: { montant_total: { h: 'center' } }, cellules: { 'r1::nom_client': { v: 'top' } } });
    expect(JSON.parse(stockage.getItem(CLE_LOCALE_TABLE_ALIGN)!)).toEqual({
      module4: { densiteGlobale: 'compact', colonnes: {}, cellules: {} },
      module1: { densiteGlobale: 'normal', colonnes: { montant_total: { h: 'center' } }, cellules: { 'r1::nom_client': { v: 'top' } } },
    });
    reinitialiserPreferencesTableau(stockage, REPARATIONS);
    expect(lirePreferencesTableau(stockage, REPARATIONS)).toEqual(preferencesTableauVides());
    expect(lirePreferencesTableau(stockage, CONTACTS).densiteGlobale).toBe('compact');
  });

  it('a garbage stored value is replaced, not kept, when a module is saved', () => {
    const stockage = new StockageFaux({ [CLE_LOCALE_TABLE_ALIGN]: 'pas du json' });
    enregistrerPreferencesTableau(stockage, REPARATIONS, { densiteGlobale: 'confort', colonnes: {}, cellules: {} });
    expect(JSON.parse(stockage.getItem(CLE_LOCALE_TABLE_ALIGN)!)).toEqual({ module1: { densiteGlobale: 'confort', colonnes: {}, cellules: {} } });
  });
});
