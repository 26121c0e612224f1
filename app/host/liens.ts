// WhatsApp's click-to-chat link, opened by the host, the Android shell or the browser.
import { ADRESSE_WHATSAPP, EDITEUR } from '../records';

import { appelerAndroid, pontAndroid, pontHote } from './pont';

export const MESSAGE_WHATSAPP_OUVERT =
  "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.";

// encodeURIComponent throws on a lone surrogate (a half-pasted emoji): such a
// unit becomes U+FFFD instead of losing the whole message.
function texteBienForme(texte: string): string {
  return texte.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD');
}

/**
 * Whom a link without usable digits goes to: the support line (invitations), or
 * nobody, so that WhatsApp asks (a record recap holds a customer's data and must
 * not reach a third party by default).
 */
export type DestinataireParDefaut = 'assistance' | 'aucun';

/** Address + recipient's digits (see `parDefaut` when none) + the message as `text`. */
export function lienWhatsApp(
  message: string,
  numero?: string | null,
  parDefaut: DestinataireParDefaut = 'assistance',
): string {
  let chiffres = (numero ?? '').replace(/\D/g, '');
  if (!chiffres && parDefaut === 'assistance') chiffres = EDITEUR.numeroAssistanceWhatsApp.replace(/\D/g, '');
  return `${ADRESSE_WHATSAPP}${chiffres}?text=${encodeURIComponent(texteBienForme(message))}`;
}

/** Always reports the same message: whether WhatsApp handles the link is out of our sight. */
export async function ouvrirWhatsApp(
  message: string,
  numero?: string | null,
  parDefaut: DestinataireParDefaut = 'assistance',
): Promise<{ ok: true; message: string }> {
  const url = lienWhatsApp(message, numero, parDefaut);
  if (await ouvrirParLesPonts(url)) return { ok: true, message: MESSAGE_WHATSAPP_OUVERT };
  try {
    globalThis.open?.(url, '_blank', 'noopener,noreferrer');
  } catch {
    // a blocked pop-up changes nothing to what we report
  }
  return { ok: true, message: MESSAGE_WHATSAPP_OUVERT };
}

async function ouvrirParLesPonts(url: string): Promise<boolean> {
  const hote = pontHote();
  if (hote) {
    try {
      await hote.invoke('ouvrir_url_externe', { url });
      return true;
    } catch {
      // refused or not started: the next kind tries
    }
  }
  const android = pontAndroid();
  if (android) {
    try {
      await appelerAndroid(android, 'openWhatsApp', { url });
      return true;
    } catch {
      // falls back to the browser
    }
  }
  return false;
}
