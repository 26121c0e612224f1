import { afterEach, describe, expect, it, vi } from 'vitest';

import { EDITEUR } from '../records';
import { lienWhatsApp, MESSAGE_WHATSAPP_OUVERT, ouvrirWhatsApp } from './liens';
import { installerAndroid, installerHote, retirerPonts } from './ponts-essai';

afterEach(() => {
  retirerPonts();
  vi.unstubAllGlobals();
});

const SUPPORT = EDITEUR.numeroAssistanceWhatsApp.replace(/\D/g, '');

describe('lien WhatsApp', () => {
  it.each([
    ['Bonjour', '+242 06 123 45 67', 'https://wa.me/242061234567?text=Bonjour'],
    ['Réparé à 100 % !', '242-06', "https://wa.me/24206?text=R%C3%A9par%C3%A9%20%C3%A0%20100%20%25%20!"],
    ["a-b_c.d!e~f*g'h(i)j", '1', "https://wa.me/1?text=a-b_c.d!e~f*g'h(i)j"],
    ['x&y=z?#/+\n', '1', 'https://wa.me/1?text=x%26y%3Dz%3F%23%2F%2B%0A'],
    // default recipient: the support number, digits only
    ['Bonjour', undefined, `https://wa.me/${SUPPORT}?text=Bonjour`],
    ['Bonjour', '', `https://wa.me/${SUPPORT}?text=Bonjour`],
    ['Bonjour', 'pas de numéro', `https://wa.me/${SUPPORT}?text=Bonjour`],
    // a lone surrogate does not throw
    ['a\uD83Db', '1', 'https://wa.me/1?text=a%EF%BF%BDb'],
    ['🔧', '1', 'https://wa.me/1?text=%F0%9F%94%A7'],
  ])('%j pour %j', (message, numero, attendu) => {
    expect(lienWhatsApp(message, numero)).toBe(attendu);
  });

  // Without a usable number and no default recipient, WhatsApp asks whom to send to.
  it.each([
    ['Bonjour', undefined, 'https://wa.me/?text=Bonjour'],
    ['Bonjour', null, 'https://wa.me/?text=Bonjour'],
    ['Bonjour', '', 'https://wa.me/?text=Bonjour'],
    ['Bonjour', 'pas de numéro', 'https://wa.me/?text=Bonjour'],
    ['*Atelier — Fiche*\n- Nom : Zoé', undefined, 'https://wa.me/?text=*Atelier%20%E2%80%94%20Fiche*%0A-%20Nom%20%3A%20Zo%C3%A9'],
    // a number given still wins
    ['Bonjour', '+242 06 123 45 67', 'https://wa.me/242061234567?text=Bonjour'],
  ])('sans destinataire par défaut : %j pour %j', (message, numero, attendu) => {
    expect(lienWhatsApp(message, numero, 'aucun')).toBe(attendu);
  });
});

describe('ouvrir WhatsApp', () => {
  const lien = 'https://wa.me/1?text=Bonjour';

  it("passe par l'hôte quand il accepte", async () => {
    const hote = installerHote(() => undefined);
    const android = installerAndroid({ openWhatsApp: () => true });
    const ouvrir = vi.fn();
    vi.stubGlobal('open', ouvrir);
    expect(await ouvrirWhatsApp('Bonjour', '1')).toEqual({ ok: true, message: MESSAGE_WHATSAPP_OUVERT });
    expect(hote).toEqual([{ commande: 'ouvrir_url_externe', args: { url: lien } }]);
    expect(android).toEqual([]);
    expect(ouvrir).not.toHaveBeenCalled();
  });

  it("se rabat sur Android puis sur une fenêtre sans opener ni referrer, sans montrer d'erreur", async () => {
    installerHote(() => {
      throw 'Adresse externe refusée';
    });
    const android = installerAndroid({ openWhatsApp: () => Promise.reject(new Error('pas de WhatsApp')) });
    const ouvrir = vi.fn();
    vi.stubGlobal('open', ouvrir);
    expect(await ouvrirWhatsApp('Bonjour', '1')).toEqual({ ok: true, message: MESSAGE_WHATSAPP_OUVERT });
    expect(android).toEqual([{ commande: 'openWhatsApp', args: { url: lien } }]);
    expect(ouvrir).toHaveBeenCalledWith(lien, '_blank', 'noopener,noreferrer');
  });

  it("ouvre le lien sans numéro quand aucun destinataire par défaut n'est voulu", async () => {
    const hote = installerHote(() => undefined);
    expect(await ouvrirWhatsApp('Bonjour', undefined, 'aucun')).toEqual({ ok: true, message: MESSAGE_WHATSAPP_OUVERT });
    expect(hote).toEqual([{ commande: 'ouvrir_url_externe', args: { url: 'https://wa.me/?text=Bonjour' } }]);
  });

  it('même message quand la fenêtre est bloquée', async () => {
    vi.stubGlobal('open', () => {
      throw new Error('bloquée');
    });
    expect(await ouvrirWhatsApp('Bonjour')).toEqual({ ok: true, message: MESSAGE_WHATSAPP_OUVERT });
  });
});
