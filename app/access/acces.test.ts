import { describe, expect, it } from 'vitest';

import { paysParCode } from '../records';
import { BROUILLON_INITIAL, ecrireBrouillon, lireBrouillon, profilDeAssistant, verifierAssistant } from './assistant';
import {
  basculerCompte,
  construireCollaborateur,
  construireProprietaire,
  filtrerPin,
  MESSAGE_COLLAB_INCOMPLET,
  MESSAGE_IDENTIFIANT_EXISTANT,
  verifierSaisieCollaborateur,
  type Compte,
  type SaisieCollaborateur,
} from './comptes';
import { compteDeSession, identifiantInitial, preverifierDeverrouillage, statutPin } from './verrou';

const compte = (id: string, identifiant: string, role: string, actif = true): Compte => ({
  id,
  identifiant,
  nom_affiche: identifiant,
  nom_complet: identifiant,
  role,
  sel_hex: '00',
  pin_hash_hex: '00',
  actif,
  cree_le: '2026-01-01T00:00:00.000Z',
});
const comptes = [compte('a', 'Patron', 'proprietaire'), compte('b', 'awa', 'operateur'), compte('c', 'ben', 'lecteur', false)];

describe('set-up draft', () => {
  const cas: { nom: string; texte: string | null; attendu: Partial<typeof BROUILLON_INITIAL> }[] = [
    { nom: 'absent', texte: null, attendu: BROUILLON_INITIAL },
    { nom: 'JSON cassé', texte: '{"etape":', attendu: BROUILLON_INITIAL },
    { nom: 'pas un objet', texte: '42', attendu: BROUILLON_INITIAL },
    { nom: 'étape 2 et textes', texte: '{"etape":2,"nomOrganisme":" Atelier ","paysCode":"CD"}', attendu: { etape: 2, nomOrganisme: ' Atelier ', paysCode: 'CD', identifiant: 'proprietaire' } },
    { nom: 'types faux ignorés', texte: '{"etape":"2","identifiant":5,"villeSignature":null}', attendu: { etape: 1, identifiant: 'proprietaire', villeSignature: 'Brazzaville' } },
    { nom: 'étape hors plage', texte: '{"etape":7}', attendu: { etape: 1 } },
    { nom: 'un PIN glissé est ignoré', texte: '{"pin":"123456","signataireNom":"Jean"}', attendu: { signataireNom: 'Jean' } },
  ];
  it.each(cas)('$nom', ({ texte, attendu }) => {
    const b = lireBrouillon(texte);
    expect(b).toMatchObject(attendu);
    expect(b).not.toHaveProperty('pin');
  });
  it('round-trips through storage without any PIN', () => {
    const b = { ...BROUILLON_INITIAL, etape: 2, signataireNom: 'Jean ', pin: '123456' } as typeof BROUILLON_INITIAL;
    const texte = ecrireBrouillon(b);
    expect(texte).not.toContain('123456');
    expect(lireBrouillon(texte)).toEqual({ ...BROUILLON_INITIAL, etape: 2, signataireNom: 'Jean ' });
  });
  it.each([
    ['   ', '123456', "L'identifiant Propriétaire est obligatoire."],
    ['x', '12345', 'Le code PIN doit comporter exactement 6 chiffres.'],
    ['x', '1234567', 'Le code PIN doit comporter exactement 6 chiffres.'],
    [' Patron ', '000000', null],
  ])('verifierAssistant(%j, %j)', (id, pin, message) => expect(verifierAssistant(id, pin)).toBe(message));
  it('builds the profile with the defaults of emptied fields', () => {
    const p = profilDeAssistant(
      { ...BROUILLON_INITIAL, nomOrganisme: '  ', villeSignature: '', signataireFonction: ' ' },
      paysParCode('CD'),
    );
    expect(p).toEqual({
      nomOrganisme: 'Mon Entreprise',
      niveaux: [],
      paysCode: 'CD',
      devise: 'CDF',
      mentionsDroite: 'République démocratique du Congo\nDevise : CDF (CDF)',
      villeSignature: 'Brazzaville',
      signataireTitre: '',
      signataireNom: '',
      signataireFonction: 'Le Responsable',
      afficherLogo: false,
      apposerSignature: false,
      apposerCachet: false,
    });
    const proprio = construireProprietaire('  Patron ', p.signataireNom, { id: 'i', sel_hex: 's', pin_hash_hex: 'h', cree_le: 't' });
    expect([proprio.identifiant, proprio.nom_affiche, proprio.nom_complet, proprio.role]).toEqual(['Patron', 'Patron', 'Patron', 'proprietaire']);
  });
});

describe('collaborator form', () => {
  const ok: SaisieCollaborateur = { nomComplet: 'Awa M', identifiant: 'neo', motDePasse: 'abcdef', pin: '123456', role: 'operateur', telephone: ' +242 06 ' };
  const cas: [string, Partial<SaisieCollaborateur>, string | null][] = [
    ['complet', {}, null],
    ['mot de passe de 6 exactement, blancs compris', { motDePasse: '  abcd' }, null],
    ['mot de passe de 5', { motDePasse: 'abcde' }, MESSAGE_COLLAB_INCOMPLET],
    ['PIN de 5', { pin: '12345' }, MESSAGE_COLLAB_INCOMPLET],
    ['nom blanc', { nomComplet: '   ' }, MESSAGE_COLLAB_INCOMPLET],
    ['identifiant vide', { identifiant: ' ' }, MESSAGE_COLLAB_INCOMPLET],
    ['doublon à la casse et aux blancs près', { identifiant: '  AWA ' }, MESSAGE_IDENTIFIANT_EXISTANT],
    ['doublon du propriétaire', { identifiant: 'patron' }, MESSAGE_IDENTIFIANT_EXISTANT],
    ['doublon d’un compte révoqué', { identifiant: 'Ben' }, MESSAGE_IDENTIFIANT_EXISTANT],
  ];
  it.each(cas)('%s', (_nom, modif, message) => {
    expect(verifierSaisieCollaborateur({ ...ok, ...modif }, comptes)).toBe(message);
  });
  it('stores the identifier trimmed and lower-cased, first access pending', () => {
    const c = construireCollaborateur({ ...ok, identifiant: ' Neo ', nomComplet: ' Néo K ' }, { id: 'n', sel_hex: 's', pin_hash_hex: 'p', mot_de_passe_hash_hex: 'm', cree_le: 't' });
    expect(c).toMatchObject({ identifiant: 'neo', nom_affiche: 'neo', nom_complet: 'Néo K', actif: true, premier_acces: true, telephone_whatsapp: '+242 06' });
  });
  it.each([
    ['a1b2c3d4', '1234'],
    ['12345678', '123456'],
    ['', ''],
  ])('filtrerPin(%j)', (entree, sortie) => expect(filtrerPin(entree)).toBe(sortie));
  it('toggles collaborators both ways and never the owner', () => {
    expect(basculerCompte(comptes[0])).toBeNull();
    const r = basculerCompte(comptes[1]);
    expect([r?.compte.actif, r?.action, r?.message]).toEqual([false, 'REVOCATION_COLLAB', 'Accès de awa révoqué immédiatement.']);
    const back = basculerCompte(r!.compte);
    expect([back?.compte.actif, back?.action, back?.message]).toEqual([true, 'REACTIVATION_COLLAB', 'Compte awa réactivé.']);
  });
});

describe('lock screen', () => {
  const cas: [string, string, string][] = [
    ['  ', '123456', 'Sélectionnez ou saisissez votre identifiant.'],
    ['awa', '12345', 'Saisissez votre code PIN personnel à 6 chiffres.'],
    ['zoe', '123456', 'Identifiant introuvable sur cet appareil.'],
    [' BEN ', '123456', 'Ce compte a été révoqué par le Propriétaire.'],
    ['  PATRON ', '123456', 'a'],
    ['AWA', '123456', 'b'],
  ];
  it.each(cas)('%j / %j', (saisie, pin, attendu) => {
    const r = preverifierDeverrouillage(comptes, saisie, pin);
    expect(r.ok ? r.compte.id : r.message).toBe(attendu);
  });
  it.each([
    ['', false, 'Saisissez vos 6 chiffres'],
    ['123', false, '3 / 6 chiffres saisis'],
    ['123456', false, 'PIN complet — prêt à déverrouiller'],
    ['123456', true, 'Vérification sécurisée…'],
  ])('statutPin(%j, %s)', (pin, encours, texte) => expect(statutPin(pin, encours)).toBe(texte));
  it.each([
    ['a', 'a'],
    ['c', undefined],
    ['zz', undefined],
    [null, undefined],
  ])('session %s', (id, attendu) => expect(compteDeSession(comptes, id)?.id).toBe(attendu));
  it('starts the account field on the first active account', () => {
    expect(identifiantInitial([comptes[2], comptes[1]])).toBe('awa');
    expect(identifiantInitial([comptes[2]])).toBe('ben');
    expect(identifiantInitial([])).toBe('');
  });
});
