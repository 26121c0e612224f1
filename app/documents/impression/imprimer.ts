// Printing through a hidden frame, so the print dialog shows the document and not the app.
import { MESSAGE_IMPRESSION_ENVOYEE, MESSAGE_IMPRESSION_REPLI } from '../messages';
import type { ModeleDocument } from '../types';
import { pageImpression } from './page';

export interface ResultatImpression {
  ok: boolean;
  message: string;
}

export interface OptionsImpression {
  /** The page that hosts the frame; tests give their own. */
  document?: Document;
  /** Runs `action` after `ms`; tests drive time themselves. */
  planifier?: (action: () => void, ms: number) => void;
}

/** Leaves the frame's document time to lay out and decode its images before the dialog. */
export const DELAI_IMPRESSION_MS = 180;
/** The dialog may still read the frame for a while after `print()` returns. */
export const DELAI_RETRAIT_MS = 3000;

const planifierParDefaut = (action: () => void, ms: number) => {
  setTimeout(action, ms);
};

function imprimerPagePrincipale(doc: Document): ResultatImpression {
  doc.defaultView?.print();
  return { ok: false, message: MESSAGE_IMPRESSION_REPLI };
}

/** The executor runs at once, so the dialog opens in the same turn as the request. */
function repli(doc: Document): Promise<ResultatImpression> {
  return new Promise((resoudre) => resoudre(imprimerPagePrincipale(doc)));
}

/** A page of another paper than A4 (a receipt, a label) is laid out at its own width before it is measured. */
export interface OptionsPage extends OptionsImpression {
  largeurCadreMm?: number;
  /** Runs once the page is written into the frame, before the dialog: it may set the paper's length. */
  preparer?: (doc: Document) => void;
}

/**
 * Opens the print dialog on the document. When the frame cannot be used the
 * main page's dialog opens instead; an error of that last resort is thrown for
 * the screen to report.
 */
export function imprimerDocument(modele: ModeleDocument, options: OptionsImpression = {}): Promise<ResultatImpression> {
  let html: string;
  try {
    html = pageImpression({ ...modele, orientation: modele.orientation ?? 'portrait' });
  } catch {
    return repli(options.document ?? document);
  }
  return imprimerPage(html, modele.titre, options);
}

/** The hidden-frame print of a ready page. */
export function imprimerPage(html: string, titre: string, options: OptionsPage = {}): Promise<ResultatImpression> {
  const doc = options.document ?? document;
  const planifier = options.planifier ?? planifierParDefaut;
  let cadre: HTMLIFrameElement | undefined;
  const retirer = () => {
    cadre?.remove();
    cadre = undefined;
  };
  try {
    cadre = doc.createElement('iframe');
    cadre.setAttribute('aria-hidden', 'true');
    cadre.setAttribute('tabindex', '-1');
    cadre.title = titre;
    const largeur = options.largeurCadreMm ? `${options.largeurCadreMm}mm` : '0';
    cadre.style.cssText = `position:fixed;right:0;bottom:0;width:${largeur};height:0;border:0;visibility:hidden`;
    doc.body.appendChild(cadre);
    const docCadre = cadre.contentDocument ?? cadre.contentWindow?.document ?? null;
    if (!docCadre) {
      retirer();
      return repli(doc);
    }
    docCadre.open();
    docCadre.write(html);
    docCadre.close();
    options.preparer?.(docCadre);
  } catch {
    retirer();
    return repli(doc);
  }
  const cadrePret = cadre;
  return new Promise((resoudre, rejeter) => {
    planifier(() => {
      let resultat: ResultatImpression;
      try {
        const fenetre = cadrePret.contentWindow;
        if (!fenetre) throw new Error('cadre sans fenêtre');
        fenetre.focus();
        fenetre.print();
        resultat = { ok: true, message: MESSAGE_IMPRESSION_ENVOYEE };
      } catch {
        try {
          resultat = imprimerPagePrincipale(doc);
        } catch (erreur) {
          retirer();
          rejeter(erreur);
          return;
        }
      }
      planifier(retirer, DELAI_RETRAIT_MS);
      resoudre(resultat);
    }, DELAI_IMPRESSION_MS);
  });
}
