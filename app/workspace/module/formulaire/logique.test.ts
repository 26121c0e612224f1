// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { moduleParId } from '../../../records';
import { champsCreationRapide, preparerCreationRapide } from './creationRapide';
import { MODULE_ESSAI } from './essai.fixture';
import {
  construireFiche,
  copiesDepuisReference,
  ecrireBrouillon,
  effacerBrouillon,
  lireBrouillon,
  valeursCalculees,
  valeursNouvelleFiche,
  verifierSaisie,
} from './logique';

const reparations = moduleParId('module1');
const pieces = moduleParId('module3');

describe('new record values and drafts', () => {
  beforeEach(() => localStorage.clear());
  const maintenant = new Date(2026, 10, 20, 10, 0, 0);

  it('defaults of a repair', () => {
    const v = valeursNouvelleFiche(reparations, {}, maintenant);
    expect(v.numero_fiche).toMatch(/^REP-2026-\d{4}$/);
    expect(v).toMatchObject({
      date_depot: '20/11/2026', date_livraison: '20/11/2026', type_panne: 'Remplacement écran OLED / LCD',
      mode_paiement: 'Espèces atelier', statut: 'Diagnostic en cours', nom_client: '', quantite: '',
    });
  });

  it.each([
    { nom: 'draft values win where they are filled', brouillon: { nom_client: 'Loubaki', quantite: 4, statut: '' }, attendu: { nom_client: 'Loubaki', quantite: 4, statut: 'Diagnostic en cours' } },
    { nom: 'blank draft values keep the default', brouillon: { date_depot: '  ' }, attendu: { date_depot: '20/11/2026' } },
  ])('$nom', ({ brouillon, attendu }) => {
    expect(valeursNouvelleFiche(reparations, brouillon, maintenant)).toMatchObject(attendu);
  });

  it.each([
    { nom: 'unreadable JSON', brut: '{oops' },
    { nom: 'a list', brut: '[1,2]' },
    { nom: 'a number', brut: '12' },
  ])('an unreadable draft counts as empty: $nom', ({ brut }) => {
    localStorage.setItem('talven-draft-module1-op', brut);
    expect(lireBrouillon('module1', false)).toEqual({});
  });

  it('drafts are kept apart in training mode and removed on demand', () => {
    ecrireBrouillon('module1', false, { nom_client: 'A' });
    ecrireBrouillon('module1', true, { nom_client: 'B' });
    expect(localStorage.getItem('talven-draft-module1-op')).toBe('{"nom_client":"A"}');
    expect(lireBrouillon('module1', true)).toEqual({ nom_client: 'B' });
    effacerBrouillon('module1', false);
    expect(lireBrouillon('module1', false)).toEqual({});
    expect(lireBrouillon('module1', true)).toEqual({ nom_client: 'B' });
  });
});

describe('save checks', () => {
  const base = valeursNouvelleFiche(reparations, {}, new Date(2026, 0, 5));
  const complete = { ...base, nom_client: 'A', modele_appareil: 'B', quantite: 1, prix_unitaire: 100, montant_verse: 0 };
  it.each([
    { nom: 'complete record', valeurs: complete, erreurs: {} },
    { nom: 'missing client', valeurs: { ...complete, nom_client: '   ' }, erreurs: { nom_client: 'Le champ « Nom du client » est obligatoire.' } },
    { nom: 'date that does not exist', valeurs: { ...complete, date_depot: '31/02/2026' }, erreurs: { date_depot: "La date 31/02/2026 n'existe pas dans le calendrier." } },
    { nom: 'required date empty', valeurs: { ...complete, date_livraison: '' }, erreurs: { date_livraison: 'Le champ « Date retrait prévue » est obligatoire.' } },
    { nom: 'negative quantity', valeurs: { ...complete, quantite: -5 }, erreurs: { quantite: 'Le champ « Qté interventions » ne peut pas être négatif.' } },
    { nom: 'computed fields never negative', valeurs: { ...complete, montant_verse: 999999 }, erreurs: {} },
  ])('$nom', ({ valeurs, erreurs }) => {
    expect(verifierSaisie(reparations, valeursCalculees(reparations, valeurs))).toEqual(erreurs);
  });

  it.each([
    { nom: 'hidden field skipped', valeurs: { vehicule: 'X', avec_chauffeur: 'Non', chauffeur_nom: '' }, erreurs: {} },
    { nom: 'shown field checked', valeurs: { vehicule: 'X', avec_chauffeur: 'Oui', chauffeur_nom: '' }, erreurs: { chauffeur_nom: 'Le champ « Nom du chauffeur » est obligatoire.' } },
    { nom: 'decimal may be negative', valeurs: { vehicule: 'X', consommation: -1.5 }, erreurs: {} },
    { nom: 'amount may not', valeurs: { vehicule: 'X', prix_unitaire: -1 }, erreurs: { prix_unitaire: 'Le champ « Prix jour » ne peut pas être négatif.' } },
  ])('optional attributes: $nom', ({ valeurs, erreurs }) => {
    expect(verifierSaisie(MODULE_ESSAI, valeurs)).toEqual(erreurs);
  });

  it('the saved record is never a sample and keeps the edited id', () => {
    expect(construireFiche({ a: 1, est_exemple: true, id: 'x' }, 'x')).toEqual({ a: 1, est_exemple: false, id: 'x' });
    expect(construireFiche({ a: 1, id: 'x' }, null)).toEqual({ a: 1, est_exemple: false });
  });

  it('live computed values: 4 × 12500 with 60000 paid', () => {
    const v = valeursCalculees(reparations, { quantite: 4, prix_unitaire: 12500, montant_verse: 60000 });
    expect(v.montant_total).toBe(50000);
    expect(v.reste_a_payer).toBe(0);
  });
});

describe('reference copies', () => {
  it.each([
    { nom: 'price as a number', source: { prix_unitaire: '15000', designation: 'X' }, attendu: { prix_unitaire: 15000 } },
    { nom: 'driver and expected payment', source: { chauffeur_nom: 'Paul', versement_attendu: 3000 }, attendu: { chauffeur_nom: 'Paul', montant_attendu: 3000 } },
    { nom: 'nothing to copy', source: { designation: 'X' }, attendu: {} },
  ])('$nom', ({ source, attendu }) => {
    expect(copiesDepuisReference(source, MODULE_ESSAI.champs)).toEqual(attendu);
  });
});

describe('quick-create', () => {
  it('offers the first six fields that are neither computed nor notes', () => {
    expect(champsCreationRapide(pieces).map((c) => c.cle)).toEqual([
      'code_piece', 'date_arrivage', 'designation', 'categorie', 'compatibilite_modeles', 'quantite',
    ]);
  });

  const bonnes = { code_piece: 'CAI-1', date_arrivage: '01/02/2026', designation: 'Écran', categorie: 'Écrans LCD Incell', compatibilite_modeles: 'A55', quantite: 2, seuil_alerte: 1, prix_unitaire: 1000, statut: 'En stock' };
  it.each([
    { nom: 'complete', valeurs: bonnes, message: null },
    { nom: 'first missing required value', valeurs: { ...bonnes, designation: '', compatibilite_modeles: '' }, message: 'Le champ « Désignation pièce » est obligatoire.' },
    { nom: 'invalid date', valeurs: { ...bonnes, date_arrivage: '30/02/2026' }, message: "Date arrivage : La date 30/02/2026 n'existe pas dans le calendrier." },
    { nom: 'missing field outside the dialog', valeurs: { ...bonnes, prix_unitaire: '' }, message: 'Le champ « Coût unitaire » est obligatoire.' },
  ])('$nom', ({ valeurs, message }) => {
    const r = preparerCreationRapide(pieces, valeurs);
    if (message === null) {
      expect(r.ok).toBe(true);
      if (r.ok) expect(r.fiche).toMatchObject({ montant_total: 2000, est_exemple: false });
    } else expect(r).toEqual({ ok: false, message });
  });
});
