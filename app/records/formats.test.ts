import { describe, expect, it } from 'vitest';
import { analyserDate, masquerDate, segmentDate, validerDateEnCours, isoVersDate, dateDuJour, MESSAGES_DATE } from './dates';
import { formaterMontant, formaterNombreSaisie, lireNombreSaisie } from './nombres';
import { appliquerPays, libellePays, paysParCode } from './pays';
import { PROFIL_PAR_DEFAUT, fusionnerProfil } from './profil';

const NBSP = '\u00a0';
const NNBSP = '\u202f';
const FORMAT = MESSAGES_DATE.format;

describe('analyserDate', () => {
  it.each([
    ['20/11/2026', { valide: true, iso: '2026-11-20' }],
    [' 20/11/2026 ', { valide: true, iso: '2026-11-20' }],
    ['29/02/2024', { valide: true, iso: '2024-02-29' }],
    ['29/02/2026', { valide: false, erreur: "La date 29/02/2026 n'existe pas dans le calendrier." }],
    ['00/01/2026', { valide: false, erreur: "La date 00/01/2026 n'existe pas dans le calendrier." }],
    ['32/01/2026', { valide: false, erreur: "La date 32/01/2026 n'existe pas dans le calendrier." }],
    ['31/04/2026', { valide: false, erreur: "La date 31/04/2026 n'existe pas dans le calendrier." }],
    ['15/13/1800', { valide: false, erreur: MESSAGES_DATE.mois }],
    ['01/01/1899', { valide: false, erreur: MESSAGES_DATE.annee }],
    ['1/1/2026', { valide: false, erreur: FORMAT }],
    ['20-11-2026', { valide: false, erreur: FORMAT }],
    ['2026-11-20', { valide: false, erreur: FORMAT }],
  ])('%j', (texte, attendu) => expect(analyserDate(texte)).toEqual(attendu));
});

describe('validerDateEnCours', () => {
  it.each([
    ['', false, { valide: true }],
    ['', true, { valide: false, erreur: MESSAGES_DATE.obligatoire }],
    ['3', true, { valide: true }],
    ['32', false, { valide: false, erreur: MESSAGES_DATE.jour }],
    ['00', false, { valide: false, erreur: MESSAGES_DATE.jour }],
    ['20/13', false, { valide: false, erreur: MESSAGES_DATE.mois }],
    ['20/11/202', false, { valide: true }],
    ['29/02/2026', false, { valide: false, erreur: "La date 29/02/2026 n'existe pas dans le calendrier." }],
    ['20/11/2026', true, { valide: true, iso: '2026-11-20' }],
  ])('%j required=%j', (texte, obligatoire, attendu) =>
    expect(validerDateEnCours(texte, obligatoire)).toEqual(attendu),
  );
});

describe('masquerDate and its helpers', () => {
  it('masks keystrokes one by one', () => {
    let champ = '';
    const vus: string[] = [];
    for (const touche of '201120269') vus.push((champ = masquerDate(champ + touche)));
    expect(vus).toEqual(['2', '20', '20/1', '20/11', '20/11/2', '20/11/20', '20/11/202', '20/11/2026', '20/11/2026']);
  });

  it.each([
    ['2026-11-20', '20/11/2026'],
    [' 2026-11-20T10:00 ', '20/11/2026'],
    ['20.11.2026', '20/11/2026'],
    ['ab', ''],
  ])('masquerDate(%j) = %j', (texte, attendu) => expect(masquerDate(texte)).toBe(attendu));

  it.each([
    ['2026-11-20', '20/11/2026'],
    ['2026-11-20T08:15:30.123Z', '20/11/2026'],
    ['20/11/2026', '20/11/2026'],
    ['', ''],
  ])('isoVersDate(%j) = %j', (texte, attendu) => expect(isoVersDate(texte)).toBe(attendu));

  it.each([
    [0, [0, 2]],
    [2, [0, 2]],
    [3, [3, 5]],
    [5, [3, 5]],
    [6, [6, 10]],
    [10, [6, 10]],
  ])('segmentDate(%j) = %j', (position, attendu) => expect(segmentDate(position)).toEqual(attendu));

  it('dateDuJour pads day and month in local time', () => {
    expect(dateDuJour(new Date(2026, 0, 5, 23, 59))).toBe('05/01/2026');
  });
});

describe('formaterMontant', () => {
  it.each([
    [0, 'FCFA', '0 FCFA'],
    ['', 'FCFA', '0 FCFA'],
    [undefined, 'FCFA', '0 FCFA'],
    ['abc', 'FCFA', '0 FCFA'],
    ['1 234', 'FCFA', '0 FCFA'],
    ['1234', 'FCFA', `1${NBSP}234 FCFA`],
    [1234567, 'FCFA', `1${NBSP}234${NBSP}567 FCFA`],
    [-1234567, 'FCFA', `-1${NBSP}234${NBSP}567 FCFA`],
    [2.5, 'FCFA', '3 FCFA'],
    [-2.5, 'FCFA', '-2 FCFA'],
    [-0.4, 'FCFA', '0 FCFA'],
    [999.5, 'CDF', `1${NBSP}000 CDF`],
  ])('%j %j', (montant, devise, attendu) => expect(formaterMontant(montant, devise)).toBe(attendu));
});

describe('formaterNombreSaisie', () => {
  it.each([
    [12500, 'montant', false, `12${NNBSP}500`],
    [12500, 'montant', true, '12500'],
    // "12,5" typed into an amount stores 125: the focused field reads 125, not 12,5
    [125, 'montant', true, '125'],
    ['', 'montant', false, ''],
    [null, 'entier', false, ''],
    [-1234567.9, 'entier', false, `-1${NNBSP}234${NNBSP}567`],
    [`12${NBSP}500`, 'montant', false, `12${NNBSP}500`],
    ['abc', 'montant', false, 'abc'],
    ['1234,5', 'decimal', false, `1${NNBSP}234,5`],
    [0.123456, 'decimal', false, '0,1235'],
    [-2000, 'decimal', false, `-2${NNBSP}000`],
  ] as const)('%j as %s (focus %j)', (valeur, type, focus, attendu) =>
    expect(formaterNombreSaisie(valeur, type, focus)).toBe(attendu),
  );
});

describe('lireNombreSaisie', () => {
  it.each([
    ['12 500', false, 12500],
    [`12${NNBSP}500`, false, 12500],
    ['-300', false, -300],
    ['25.000', false, 25000],
    ['12,5', false, 125],
    ['12,5', true, 12.5],
    ['abc', false, ''],
    ['-', false, ''],
    ['-.', true, ''],
    ['1-2', false, ''],
    ['', true, ''],
  ])('%j (decimal %j)', (texte, decimal, attendu) => expect(lireNombreSaisie(texte, decimal)).toBe(attendu));
});

describe('countries', () => {
  it.each([
    ['CM', 'Cameroun'],
    ['CD', 'République démocratique du Congo'],
    ['XX', 'République du Congo'],
    ['', 'République du Congo'],
  ])('paysParCode(%j) is %s', (code, nom) => expect(paysParCode(code).nom).toBe(nom));

  it('choosing a country sets code, currency label and header mention', () => {
    expect(appliquerPays(PROFIL_PAR_DEFAUT, 'CD')).toMatchObject({
      paysCode: 'CD',
      devise: 'CDF',
      mentionsDroite: 'République démocratique du Congo\nDevise : CDF (CDF)',
    });
    expect(PROFIL_PAR_DEFAUT.mentionsDroite).toBe('République du Congo\nDevise : FCFA (XAF)');
    expect(libellePays(paysParCode('SN'))).toBe('Sénégal (+221 — FCFA)');
  });

  it('a stored profile overlays the defaults field by field', () => {
    const profil = fusionnerProfil({ nomOrganisme: 'Atelier Volta', niveaux: undefined, devise: 'CDF' });
    expect(profil).toEqual({ ...PROFIL_PAR_DEFAUT, nomOrganisme: 'Atelier Volta', devise: 'CDF', niveaux: [] });
  });
});
