import { describe, expect, it } from 'vitest';
import { decrireLibelle, estimerLargeurEm } from './libelles';
import { apparierTelephone } from './telephone';
import type { ChampDisposable } from './types';

const champ = (libelle: string, type = 'texte', extra: Partial<ChampDisposable> = {}): ChampDisposable => ({
  cle: extra.cle ?? 'champ',
  libelle,
  type,
  ...extra,
});

describe('short labels', () => {
  const cas: Array<{ libelle: string; type?: string; cle?: string; devise?: string; label: string }> = [
    // catalogue labels that shorten
    { libelle: 'État réception (code verrou, SIM/SD retirées, garantie 30 jours)', type: 'textarea', label: 'État réception' },
    { libelle: 'Points contrôlés (Face ID, réseau 4G/5G, True Tone, accessoires fournis)', type: 'textarea', label: 'Points contrôlés' },
    { libelle: 'Modèle, stockage & couleur', label: 'Modèle' },
    { libelle: 'Qualité (Original / OEM / Incell), tiroir atelier & grossiste', type: 'textarea', label: 'Qualité' },
    { libelle: 'Historique réparations, remises partenaire ou délais livraison pièces', type: 'textarea', label: 'Historique réparations' },
    { libelle: 'Marge nette intervention, référence reçu Mobile Money ou facture grossiste', type: 'textarea', label: 'Marge nette' },
    // labels that stay as they are
    { libelle: 'N° fiche atelier', label: 'N° fiche atelier' },
    { libelle: 'Type d\'intervention', type: 'select', label: 'Type d\'intervention' },
    { libelle: 'WhatsApp / Tél.', cle: 'telephone', label: 'WhatsApp / Tél.' },
    // money fields carry the currency
    { libelle: 'Tarif prestation', type: 'montant', label: 'Tarif prestation (FCFA)' },
    { libelle: 'Tarif prestation', type: 'montant', devise: 'CDF', label: 'Tarif prestation (CDF)' },
    { libelle: 'Tarif prestation (FCFA)', type: 'montant', devise: 'CDF', label: 'Tarif prestation (CDF)' },
    { libelle: 'Total réparation', type: 'calcule', cle: 'montant_total', label: 'Total réparation (FCFA)' },
    { libelle: 'Moyenne (FCFA)', type: 'calcule', cle: 'moyenne_pct', label: 'Moyenne' },
    { libelle: 'Valeur vitrine', type: 'calcule', cle: 'montant_total', devise: 'XOF', label: 'Valeur vitrine (XOF)' },
    // rewrite table
    { libelle: 'Numéro de la carte grise', label: 'N° carte grise' },
    { libelle: "Numéro d'ordre", label: 'N° ordre' },
    { libelle: 'Date d’expiration du permis', label: 'Fin permis' },
    { libelle: 'Date de mise en service', label: 'Date service' },
    { libelle: 'Montant restant à payer', type: 'texte', label: 'Reste à payer' },
    { libelle: 'Quantite totale livrée', label: 'Qté livrée' },
    { libelle: 'Nombre de places', label: 'Nb places' },
    { libelle: 'Référence du dossier', label: 'Réf. dossier' },
    { libelle: 'Total calculé des ventes', label: 'Total des ventes' },
    { libelle: 'Kilométrage constaté', label: 'Kilométrage' },
    // word packing drops a trailing little word
    { libelle: 'Coordonnées bancaires pour le virement du mois', label: 'Coordonnées bancaires' },
    { libelle: 'Personne responsable de la maintenance annuelle', label: 'Personne responsable' },
    // override table
    { libelle: 'Informations complémentaires', label: 'Observations' },
    { libelle: 'informations complementaires', label: 'Observations' },
    { libelle: 'Numéro de téléphone', label: 'Téléphone' },
    { libelle: 'Date de retrait prévue', label: 'Date retrait' },
  ];
  it.each(cas)('$libelle ($devise) → $label', (c) => {
    expect(decrireLibelle(champ(c.libelle, c.type, { cle: c.cle }), c.devise).label).toBe(c.label);
  });
});

describe('placeholders, hints and tooltips', () => {
  const cas: Array<{ c: ChampDisposable; placeholder: string; hint: string }> = [
    { c: champ('État réception (code verrou, SIM/SD retirées, garantie 30 jours)', 'textarea', { cle: 'observations' }), placeholder: 'Précisions ou notes (facultatif)', hint: 'Code verrou, SIM/SD retirées, garantie 30 jours' },
    { c: champ('Tarif prestation', 'montant', { cle: 'prix_unitaire' }), placeholder: 'Ex. 25 000', hint: 'Chiffres uniquement (espaces auto)' },
    { c: champ('Acompte (FCFA)', 'montant', { cle: 'montant_verse' }), placeholder: 'Ex. 25 000', hint: 'Chiffres uniquement (espaces auto)' },
    { c: champ('Qté interventions', 'entier', { cle: 'quantite' }), placeholder: 'Ex. 1', hint: 'Renseigner : qté interventions' },
    { c: champ('WhatsApp / Tél.', 'texte', { cle: 'telephone' }), placeholder: 'Ex. +242 06 123 45 67', hint: 'Renseigner : whatsapp / tél.' },
    { c: champ('Total réparation', 'calcule', { cle: 'montant_total' }), placeholder: 'Saisir total réparation', hint: 'Calcul automatique en temps réel' },
    { c: champ('État réparation', 'statut', { cle: 'statut' }), placeholder: 'Saisir état réparation', hint: 'Choisir une option' },
    { c: champ('Référence (auto)', 'texte', { cle: 'ref' }), placeholder: 'Saisir référence', hint: 'Renseigner : référence' },
  ];
  it.each(cas)('$c.libelle', ({ c, placeholder, hint }) => {
    const d = decrireLibelle(c);
    expect(d.placeholder).toBe(placeholder);
    expect(d.hint).toBe(hint);
    expect(d.tooltip).toBe(c.libelle + ' — ' + hint);
  });
});

describe('width estimate and half-column compatibility', () => {
  it.each([
    { texte: 'Date dépôt *', em: 6.08 },
    { texte: 'MW@#%', em: 4.6 },
    { texte: 'ilÉ-m', em: 2.52 },
  ])('$texte → $em em', ({ texte, em }) => {
    expect(estimerLargeurEm(texte)).toBe(em);
  });

  it.each([
    { c: champ('Date dépôt', 'date', { obligatoire: true }), ok: true },
    { c: champ('Qté', 'entier'), ok: true },
    { c: champ('N° fiche atelier', 'texte', { court: true }), ok: true },
    { c: champ('N° fiche atelier', 'texte'), ok: false },
    { c: champ('Paiement', 'select', { options: ['Espèces atelier', 'Wave'] }), ok: true },
    { c: champ('Type', 'select', { options: ['Remplacement écran OLED / LCD'] }), ok: false },
    { c: champ('Notes', 'textarea'), ok: false },
    { c: champ('Un libellé vraiment très long', 'date'), ok: false },
  ])('$c.libelle ($c.type) → $ok', ({ c, ok }) => {
    expect(decrireLibelle(c).compatibleDemiColonne).toBe(ok);
  });
});

describe('phone pairing', () => {
  const d = (cle: string, type: string) => champ('Date', type, { cle });
  it.each([
    { nom: 'two compatible fields share a row', champs: [d('a', 'date'), d('b', 'date')], attendu: { a: 'half', b: 'half' } },
    { nom: 'compatible then textarea', champs: [d('a', 'date'), d('b', 'textarea')], attendu: { a: 'full', b: 'full' } },
    { nom: 'odd one left waiting', champs: [d('a', 'date'), d('b', 'date'), d('c', 'date')], attendu: { a: 'half', b: 'half', c: 'full' } },
    { nom: 'incompatible between', champs: [d('a', 'date'), d('b', 'textarea'), d('c', 'date'), d('e', 'entier')], attendu: { a: 'full', b: 'full', c: 'half', e: 'half' } },
  ])('$nom', ({ champs, attendu }) => {
    expect(apparierTelephone(champs)).toEqual(attendu);
  });
});
