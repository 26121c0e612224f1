import { afterEach, describe, expect, it, vi } from 'vitest';

import { moduleParId, type ValeursFiche } from '../records';
import { lienRecapitulatifWhatsApp, MESSAGE_RECAP_WHATSAPP, partagerFicheWhatsApp, recapitulatifWhatsApp } from './whatsapp';

const REPARATIONS = moduleParId('module1');
const PROFIL = { nomOrganisme: 'Atelier Zoé', devise: 'FCFA' };
const NBSP = '\u00a0';

afterEach(() => vi.unstubAllGlobals());

describe('récapitulatif WhatsApp', () => {
  it("omet l'IMEI vide et montre les montants avec la devise", () => {
    const fiche: ValeursFiche = {
      id: 'abc',
      version_enregistrement: 2,
      numero_fiche: 'REP-2026-0042',
      date_depot: '29/11/2026',
      nom_client: 'M. Didier',
      numero_imei: '   ',
      quantite: 2,
      prix_unitaire: 22500,
      montant_total: 45000,
      montant_verse: 0,
      reste_a_payer: 45000,
      observations: '',
    };
    expect(recapitulatifWhatsApp(REPARATIONS, fiche, PROFIL).split('\n')).toEqual([
      '*Atelier Zoé — Fiche réparation*',
      '- N° fiche atelier : REP-2026-0042',
      '- Date dépôt : 29/11/2026',
      '- Nom du client : M. Didier',
      '- Qté interventions : 2',
      `- Tarif prestation : 22${NBSP}500 FCFA`,
      `- Total réparation : 45${NBSP}000 FCFA`,
      '- Acompte / Payé : 0 FCFA',
      `- Reste au retrait : 45${NBSP}000 FCFA`,
    ]);
  });

  it.each([
    ['XAF', `- Total réparation : 1${NBSP}500 XAF`],
    ['CDF', `- Total réparation : 1${NBSP}500 CDF`],
  ])('devise %s', (devise, ligne) => {
    const texte = recapitulatifWhatsApp(REPARATIONS, { montant_total: 1500 }, PROFIL, devise);
    expect(texte.split('\n'), devise).toEqual(['*Atelier Zoé — Fiche réparation*', ligne]);
  });

  it.each([
    [{ nom_client: null, modele_appareil: undefined }, []],
    [{ nom_client: ' Zoé ', observations: 'ligne 1\nligne 2' }, ['- Nom du client : Zoé', '- État réception (code verrou, SIM/SD retirées, garantie 30 jours) : ligne 1\nligne 2']],
  ])('%j', (fiche, lignes) => {
    expect(recapitulatifWhatsApp(REPARATIONS, fiche, PROFIL), JSON.stringify(fiche)).toBe(
      ['*Atelier Zoé — Fiche réparation*', ...lignes].join('\n'),
    );
  });
});

describe('lien du récapitulatif', () => {
  it.each([
    ['*Atelier — Fiche réparation*\n- Nom : Zoé', 'https://wa.me/?text=*Atelier%20%E2%80%94%20Fiche%20r%C3%A9paration*%0A-%20Nom%20%3A%20Zo%C3%A9'],
    ["- Prix : 1\u00a0500 FCFA & co (ok)!", "https://wa.me/?text=-%20Prix%20%3A%201%C2%A0500%20FCFA%20%26%20co%20(ok)!"],
  ])('%j', (texte, attendu) => {
    expect(lienRecapitulatifWhatsApp(texte), texte).toBe(attendu);
  });

  it("n'envoie pas les données du client à un numéro fixe, et reste de l'ASCII imprimable", () => {
    const lien = lienRecapitulatifWhatsApp(recapitulatifWhatsApp(REPARATIONS, REPARATIONS.exemples[0], PROFIL));
    expect(lien.startsWith('https://wa.me/?text=')).toBe(true);
    expect(lien).toMatch(/^[\x21-\x7e]+$/);
  });

  it('ouvre le lien sans numéro et donne le message de la fiche', async () => {
    const ouvrir = vi.fn();
    vi.stubGlobal('open', ouvrir);
    const resultat = await partagerFicheWhatsApp(REPARATIONS, { nom_client: 'Zoé' }, PROFIL);
    expect(resultat.message).toBe(MESSAGE_RECAP_WHATSAPP);
    expect(MESSAGE_RECAP_WHATSAPP).toBe('WhatsApp ouvert avec le récapitulatif de la fiche.');
    expect(ouvrir).toHaveBeenCalledWith(
      'https://wa.me/?text=*Atelier%20Zo%C3%A9%20%E2%80%94%20Fiche%20r%C3%A9paration*%0A-%20Nom%20du%20client%20%3A%20Zo%C3%A9',
      '_blank',
      'noopener,noreferrer',
    );
  });
});
