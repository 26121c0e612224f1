import { describe, expect, it } from 'vitest';

import {
  ajouterInvitation,
  codeDepuisAleatoire,
  creerInvitation,
  lienInvitation,
  messageInvitation,
  validerCodeManuel,
  verifierInvitation,
  type Invitation,
} from './invitations';

const T0 = Date.UTC(2026, 10, 29, 8, 0, 0, 0);
const compte = { id: 'c-1', identifiant: 'awa', nom_complet: 'Awa Mabiala' };
const inviter = (valeur: number, instant = T0) => creerInvitation(compte, '+242 06', 'http://192.168.1.20:47820/', instant, () => valeur);

describe('invitation code', () => {
  const cas: [number, string][] = [
    [0, '000000'],
    [7, '000007'],
    [99999, '099999'],
    [100000, '100000'],
    [999999, '999999'],
    [1000000, '000000'],
    [4294967295, '967295'],
    [1234567, '234567'],
  ];
  it.each(cas)('%d → %s', (valeur, code) => {
    expect(codeDepuisAleatoire(valeur)).toBe(code);
    expect(inviter(valeur).code).toMatch(/^\d{6}$/);
  });
});

describe('invitation record', () => {
  it('expires 15 minutes later and links to the trimmed base address', () => {
    const inv = inviter(42);
    expect(inv).toMatchObject({
      code: '000042',
      collaborateur_id: 'c-1',
      lien_local: 'http://192.168.1.20:47820/rejoindre-equipe?invite=000042',
      cree_le: '2026-11-29T08:00:00.000Z',
      expire_le: '2026-11-29T08:15:00.000Z',
      expire_le_ms: T0 + 900000,
      statut: 'active',
    });
  });
  it.each([
    ['http://a', 'http://a/rejoindre-equipe?invite=1'],
    ['http://a///', 'http://a/rejoindre-equipe?invite=1'],
  ])('lien %s', (base, lien) => expect(lienInvitation(base, '1')).toBe(lien));

  it('keeps the 30 newest: the 31st pushes the oldest out', () => {
    let liste: Invitation[] = [];
    for (let i = 0; i < 31; i++) liste = ajouterInvitation(liste, inviter(i));
    expect(liste).toHaveLength(30);
    expect(liste[0].code).toBe('000030');
    expect(liste[29].code).toBe('000001');
  });
});

describe('verifierInvitation', () => {
  const base = inviter(123456);
  const cas: { nom: string; statut: Invitation['statut']; code: string; instant: number; message?: string }[] = [
    { nom: 'valide à la création', statut: 'active', code: '123456', instant: T0 },
    { nom: 'valide à la milliseconde d’expiration', statut: 'active', code: '123456', instant: T0 + 900000 },
    { nom: 'expirée une milliseconde après', statut: 'active', code: '123456', instant: T0 + 900001, message: 'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.' },
    { nom: 'code entouré de blancs', statut: 'active', code: ' 123456 ', instant: T0 },
    { nom: 'mauvais code', statut: 'active', code: '123457', instant: T0, message: "Code d'invitation incorrect." },
    { nom: 'réservée reste valide', statut: 'reservee', code: '123456', instant: T0 },
    { nom: 'annulée avant tout', statut: 'annulee', code: '000000', instant: T0 + 999999999, message: 'Cette invitation a été annulée.' },
    { nom: 'consommée avant l’expiration', statut: 'consommee', code: '000000', instant: T0 + 999999999, message: 'Cette invitation a déjà été utilisée.' },
    { nom: 'expiration avant le code', statut: 'expiree', code: '000000', instant: T0 + 900001, message: 'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.' },
  ];
  it.each(cas)('$nom', ({ statut, code, instant, message }) => {
    const r = verifierInvitation({ ...base, statut }, code, instant);
    expect(r).toEqual(message ? { ok: false, message } : { ok: true });
  });
});

describe('validerCodeManuel', () => {
  const ancienne = { ...inviter(111111, T0 - 60000), nom_complet: 'Ancienne' };
  const recente = { ...inviter(111111), statut: 'reservee' as const };
  const autre = inviter(222222);
  const liste = [recente, autre, ancienne];
  const refus: [string, string, number][] = [
    ['12345', "Saisissez le code d'invitation à 6 chiffres.", T0],
    ['12a456', "Saisissez le code d'invitation à 6 chiffres.", T0],
    ['333333', "Aucun code d'invitation correspondant trouvé sur cet appareil maître.", T0],
    ['222222', 'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.', T0 + 900001],
  ];
  it.each(refus)('refuse %j', (code, message, instant) => {
    expect(validerCodeManuel(liste, code, instant)).toEqual({ ok: false, message });
  });
  it('decides on the newer of two equal codes, marks both used, then refuses a second check', () => {
    const r = validerCodeManuel(liste, '  111111 ', T0 + 1000);
    if (!r.ok) throw new Error(r.message);
    expect(r.invitation).toBe(recente);
    expect(r.liste.map((i) => i.statut)).toEqual(['consommee', 'active', 'consommee']);
    expect(r.message).toBe('Invitation 111111 vérifiée et validée pour Awa Mabiala (awa). Ce collaborateur peut se connecter.');
    expect(validerCodeManuel(r.liste, '111111', T0 + 2000)).toEqual({ ok: false, message: 'Cette invitation a déjà été utilisée.' });
  });
});

describe('messageInvitation', () => {
  const inv = inviter(654321);
  const lignes = (wifi: string) => messageInvitation(inv, wifi, 'Jean Okemba', 'TALVEN Atelier Mobile Pro', () => '09:15').split('\n');
  it('has eighteen lines with the bold marks in place', () => {
    const l = lignes('Wi-Fi Équipe');
    expect(l).toHaveLength(18);
    expect(l[0]).toBe("*TALVEN | Invitation à rejoindre l'équipe*");
    expect(l[2]).toBe('Bonjour *Awa Mabiala*,');
    expect(l[4]).toBe('Votre accès collaborateur à *TALVEN Atelier Mobile Pro* est prêt.');
    expect(l[7]).toBe("Connectez votre appareil à Wi-Fi Équipe. L'appareil maître doit être allumé et le partage local actif.");
    expect(l[10]).toBe('http://192.168.1.20:47820/rejoindre-equipe?invite=654321');
    expect(l[11]).toBe("Code d'invitation : *654321*");
    expect(l[12]).toBe("Valable jusqu'à *09:15*, soit 15 minutes après sa génération.");
    expect(l[15]).toContain('votre identifiant *awa*, votre mot de passe');
    expect(l[17]).toBe('Si votre invitation a expiré, demandez-en une nouvelle à Jean Okemba.');
    expect([l[1], l[3], l[5], l[8], l[13], l[16]]).toEqual(['', '', '', '', '', '']);
  });
  it.each(['', '   '])('names the team network when the Wi-Fi name is %j', (wifi) => {
    expect(lignes(wifi)[7]).toBe(
      "Connectez votre appareil à le réseau Wi-Fi de l'équipe. L'appareil maître doit être allumé et le partage local actif.",
    );
  });
});
