import { describe, expect, it } from 'vitest';

import { lireReglagesFormulaire, enregistrerReglagesFormulaire } from './affichage';
import { estTelephone } from '../../ui';
import { clavierOuvert } from '../../ui';
import type { StockageCle } from '../../ui';
import { enregistrerTheme, lireTheme } from './theme';

function memoire(init: Record<string, string> = {}): StockageCle & { donnees: Record<string, string> } {
  const donnees = { ...init };
  return {
    donnees,
    getItem: (c) => (c in donnees ? donnees[c] : null),
    setItem: (c, v) => {
      donnees[c] = v;
    },
    removeItem: (c) => {
      delete donnees[c];
    },
  };
}

const enPanne: StockageCle = {
  getItem: () => {
    throw new Error('refusé');
  },
  setItem: () => {
    throw new Error('refusé');
  },
  removeItem: () => undefined,
};

describe('lireTheme', () => {
  const cas: { nom: string; stock: Record<string, string>; compte?: string; attendu: string }[] = [
    { nom: 'rien de stocké', stock: {}, attendu: 'clair' },
    { nom: 'ordinateur sombre', stock: { 'talven-theme': 'sombre' }, attendu: 'sombre' },
    { nom: 'valeur inconnue', stock: { 'talven-theme': 'bleu' }, attendu: 'clair' },
    { nom: 'compte sombre, ordinateur clair', stock: { 'talven-theme': 'clair', 'talven-theme-a1': 'sombre' }, compte: 'a1', attendu: 'sombre' },
    { nom: 'compte clair, ordinateur sombre', stock: { 'talven-theme': 'sombre', 'talven-theme-a1': 'clair' }, compte: 'a1', attendu: 'clair' },
    { nom: 'compte sans choix', stock: { 'talven-theme': 'sombre' }, compte: 'a2', attendu: 'sombre' },
    { nom: 'choix du compte invalide', stock: { 'talven-theme': 'sombre', 'talven-theme-a1': 'x' }, compte: 'a1', attendu: 'sombre' },
  ];
  it.each(cas)('$nom → $attendu', ({ stock, compte, attendu }) => {
    expect(lireTheme(compte, memoire(stock))).toBe(attendu);
  });
  it('gives clair when storage fails', () => {
    expect(lireTheme('a1', enPanne)).toBe('clair');
  });
  it('writes both keys so the computer follows the last account', () => {
    const s = memoire();
    enregistrerTheme('sombre', 'a1', s);
    expect(s.donnees).toEqual({ 'talven-theme': 'sombre', 'talven-theme-a1': 'sombre' });
  });
});

describe('lireReglagesFormulaire', () => {
  const json = (o: object) => JSON.stringify(o);
  const cas: {
    nom: string;
    telephone: boolean;
    stock: Record<string, string>;
    compte?: string;
    attendu: [number, number];
    ecrit?: Record<string, string>;
  }[] = [
    { nom: 'bureau sans entrée', telephone: false, stock: {}, attendu: [44, 8] },
    { nom: 'téléphone sans entrée', telephone: true, stock: {}, attendu: [40, 2] },
    { nom: 'hors bornes', telephone: false, stock: { 'talven-form-affichage': json({ hauteurChampPx: 30, espacementLibellePx: 20 }) }, attendu: [40, 16] },
    { nom: 'au-delà du maximum', telephone: false, stock: { 'talven-form-affichage': json({ hauteurChampPx: 99, espacementLibellePx: 1 }) }, attendu: [56, 2] },
    { nom: 'zéro et texte', telephone: false, stock: { 'talven-form-affichage': json({ hauteurChampPx: 0, espacementLibellePx: 'abc' }) }, attendu: [44, 8] },
    { nom: 'json cassé', telephone: false, stock: { 'talven-form-affichage': '{' }, attendu: [44, 8] },
    { nom: 'entrée du compte prioritaire', telephone: false, compte: 'c', stock: { 'talven-form-affichage': json({ hauteurChampPx: 50, espacementLibellePx: 10 }), 'talven-form-affichage-c': json({ hauteurChampPx: 48, espacementLibellePx: 4 }) }, attendu: [48, 4] },
    { nom: 'compte sans entrée → ordinateur', telephone: false, compte: 'c', stock: { 'talven-form-affichage': json({ hauteurChampPx: 50, espacementLibellePx: 10 }) }, attendu: [50, 10] },
    {
      nom: 'migration téléphone 44/8',
      telephone: true,
      compte: 'c',
      stock: { 'talven-form-affichage-android': json({ hauteurChampPx: 44, espacementLibellePx: 8 }) },
      attendu: [40, 2],
      ecrit: {
        'talven-form-affichage-android': json({ hauteurChampPx: 40, espacementLibellePx: 2, personnaliseParUtilisateur: false, versionSchema: 2 }),
        'talven-form-affichage-android-c': json({ hauteurChampPx: 40, espacementLibellePx: 2, personnaliseParUtilisateur: false, versionSchema: 2 }),
      },
    },
    { nom: '44/8 personnalisé gardé', telephone: true, stock: { 'talven-form-affichage-android': json({ hauteurChampPx: 44, espacementLibellePx: 8, personnaliseParUtilisateur: true }) }, attendu: [44, 8] },
    { nom: 'bureau 44/8 jamais migré', telephone: false, stock: { 'talven-form-affichage': json({ hauteurChampPx: 44, espacementLibellePx: 8 }) }, attendu: [44, 8] },
    { nom: 'clé bureau ignorée sur téléphone', telephone: true, stock: { 'talven-form-affichage': json({ hauteurChampPx: 52, espacementLibellePx: 12 }) }, attendu: [40, 2] },
  ];
  it.each(cas)('$nom', ({ telephone, stock, compte, attendu, ecrit }) => {
    const s = memoire(stock);
    const r = lireReglagesFormulaire(telephone, compte, s);
    expect([r.hauteurChampPx, r.espacementLibellePx]).toEqual(attendu);
    if (ecrit) expect(s.donnees).toMatchObject(ecrit);
  });
  it('gives the defaults when storage fails', () => {
    expect(lireReglagesFormulaire(true, 'c', enPanne)).toEqual({ hauteurChampPx: 40, espacementLibellePx: 2 });
  });
  it('bounds on write and keeps the stored customisation flag', () => {
    const s = memoire({ 'talven-form-affichage-c': JSON.stringify({ hauteurChampPx: 44, espacementLibellePx: 8, personnaliseParUtilisateur: true }) });
    expect(enregistrerReglagesFormulaire({ hauteurChampPx: 80, espacementLibellePx: 0 }, false, 'c', s)).toEqual({ hauteurChampPx: 56, espacementLibellePx: 2 });
    expect(JSON.parse(s.donnees['talven-form-affichage'])).toEqual({ hauteurChampPx: 56, espacementLibellePx: 2, personnaliseParUtilisateur: true, versionSchema: 2 });
  });
});

describe('a phone user who chooses 44/8 on purpose', () => {
  it('keeps it on the next read instead of being migrated to 40/2', () => {
    const s = memoire();
    enregistrerReglagesFormulaire({ hauteurChampPx: 44, espacementLibellePx: 8 }, true, 'c', s, true);
    expect(lireReglagesFormulaire(true, 'c', s)).toEqual({ hauteurChampPx: 44, espacementLibellePx: 8 });
    // A write that is not a user choice keeps the mark.
    enregistrerReglagesFormulaire({ hauteurChampPx: 44, espacementLibellePx: 8 }, true, 'c', s);
    expect(lireReglagesFormulaire(true, 'c', s)).toEqual({ hauteurChampPx: 44, espacementLibellePx: 8 });
  });
});

describe('estTelephone', () => {
  const cas = [
    { largeur: 360, hauteur: 740, pointeurGrossier: true, attendu: true },
    { largeur: 639, hauteur: 900, pointeurGrossier: false, attendu: true },
    { largeur: 640, hauteur: 900, pointeurGrossier: false, attendu: false },
    { largeur: 850, hauteur: 400, pointeurGrossier: true, attendu: true },
    { largeur: 850, hauteur: 700, pointeurGrossier: true, attendu: false },
    { largeur: 850, hauteur: 400, pointeurGrossier: false, attendu: false },
    { largeur: 921, hauteur: 400, pointeurGrossier: true, attendu: false },
    { largeur: undefined, hauteur: undefined, pointeurGrossier: true, attendu: false },
  ];
  it.each(cas)('%o', ({ attendu, ...m }) => {
    expect(estTelephone(m)).toBe(attendu);
  });
});

describe('clavierOuvert', () => {
  const el = (tag: string, type?: string) => ({ tagName: tag.toUpperCase(), type }) as unknown as Element;
  const cas = [
    { nom: 'champ texte sur téléphone', largeur: 360, vue: 700, focus: el('input', 'text'), attendu: true },
    { nom: 'case à cocher', largeur: 360, vue: 700, focus: el('input', 'checkbox'), attendu: false },
    { nom: 'curseur', largeur: 360, vue: 700, focus: el('input', 'range'), attendu: false },
    { nom: 'liste déroulante', largeur: 360, vue: 700, focus: el('select'), attendu: true },
    { nom: 'vue réduite sans focus', largeur: 360, vue: 500, focus: null, attendu: true },
    { nom: 'tablette', largeur: 640, vue: 300, focus: el('textarea'), attendu: false },
  ];
  it.each(cas)('$nom', ({ largeur, vue, focus, attendu }) => {
    expect(clavierOuvert(largeur, vue, 700, focus)).toBe(attendu);
  });
});
