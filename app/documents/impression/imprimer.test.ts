// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { MESSAGE_IMPRESSION_ENVOYEE, MESSAGE_IMPRESSION_REPLI } from '../messages';
import { listeReparations } from '../pdf/test-outils';
import type { ModeleDocument } from '../types';
import { DELAI_IMPRESSION_MS, DELAI_RETRAIT_MS, imprimerDocument } from './imprimer';

/** Scheduled actions, run by hand so no test depends on the clock. */
function horloge() {
  const file: { action: () => void; ms: number }[] = [];
  return {
    planifier: (action: () => void, ms: number) => {
      file.push({ action, ms });
    },
    delais: () => file.map((t) => t.ms),
    suivante: () => {
      const tache = file.shift();
      if (!tache) throw new Error('rien de planifié');
      tache.action();
    },
  };
}

const cadres = () => document.querySelectorAll('iframe');

function espionnerImpressionPrincipale() {
  return vi.spyOn(window, 'print').mockImplementation(() => {});
}

/** jsdom has no focus; the browser's own is not what these tests are about. */
function sansFocus(cadre: HTMLIFrameElement) {
  vi.spyOn(cadre.contentWindow as Window, 'focus').mockImplementation(() => {});
}

afterEach(() => {
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

describe('print through a hidden frame', () => {
  it('writes the print page, prints the frame once, removes it afterwards', async () => {
    const h = horloge();
    const principale = espionnerImpressionPrincipale();
    const modele = listeReparations(2, 'landscape');
    const promesse = imprimerDocument(modele, { document, planifier: h.planifier });

    expect(cadres()).toHaveLength(1);
    const cadre = cadres()[0];
    expect(cadre.style.position).toBe('fixed');
    expect(cadre.style.width).toBe('0px');
    expect(cadre.style.height).toBe('0px');
    expect(cadre.style.visibility).toBe('hidden');
    const docCadre = cadre.contentDocument;
    expect(docCadre?.title).toBe(modele.titre);
    expect(docCadre?.querySelectorAll('thead th')).toHaveLength(modele.entetes.length);

    const fenetre = cadre.contentWindow;
    if (!fenetre) throw new Error('pas de fenêtre');
    const impression = vi.spyOn(fenetre, 'print').mockImplementation(() => {});
    const focus = vi.spyOn(fenetre, 'focus').mockImplementation(() => {});
    expect(h.delais()).toEqual([DELAI_IMPRESSION_MS]);
    expect(impression).not.toHaveBeenCalled();

    h.suivante();
    await expect(promesse).resolves.toEqual({ ok: true, message: MESSAGE_IMPRESSION_ENVOYEE });
    expect(focus).toHaveBeenCalled();
    expect(impression).toHaveBeenCalledTimes(1);
    expect(principale).not.toHaveBeenCalled();
    // Still there while the dialog may read it.
    expect(cadres()).toHaveLength(1);
    expect(h.delais()).toEqual([DELAI_RETRAIT_MS]);

    h.suivante();
    expect(cadres()).toHaveLength(0);
  });

  it('a model without an orientation prints in portrait', () => {
    const h = horloge();
    const modele = { ...listeReparations(2, 'landscape'), orientation: undefined } as unknown as ModeleDocument;
    void imprimerDocument(modele, { document, planifier: h.planifier });
    expect(cadres()[0].contentDocument?.querySelector('style')?.textContent).toContain('size:A4 portrait');
  });

  it('hostile values reach the frame as text only', () => {
    const h = horloge();
    const m = listeReparations(2, 'portrait');
    const hostile = '<script>window.parent.pirate = 1</script><img src=x onerror="window.parent.pirate=1">';
    void imprimerDocument({ ...m, titre: hostile, lignes: [[hostile, ...m.lignes[0].slice(1)], ...m.lignes.slice(1)] }, {
      document,
      planifier: h.planifier,
    });
    const docCadre = cadres()[0].contentDocument;
    expect(docCadre?.querySelectorAll('script, img')).toHaveLength(0);
    expect(docCadre?.querySelector('tbody td')?.textContent).toBe(hostile);
    expect((window as unknown as { pirate?: number }).pirate).toBeUndefined();
  });
});

describe('fallback to the main page', () => {
  type Cas = [string, (cadre: HTMLIFrameElement) => void];
  it.each<Cas>([
    ['frame print throws', (cadre) => vi.spyOn(cadre.contentWindow as Window, 'print').mockImplementation(() => { throw new Error('bloqué'); })],
    ['frame focus throws', (cadre) => vi.spyOn(cadre.contentWindow as Window, 'focus').mockImplementation(() => { throw new Error('bloqué'); })],
  ])('%s: main dialog, fallback message, frame still removed', async (_, saboter) => {
    const h = horloge();
    const principale = espionnerImpressionPrincipale();
    const promesse = imprimerDocument(listeReparations(2, 'portrait'), { document, planifier: h.planifier });
    sansFocus(cadres()[0]);
    saboter(cadres()[0]);
    h.suivante();
    await expect(promesse).resolves.toEqual({ ok: false, message: MESSAGE_IMPRESSION_REPLI });
    expect(principale).toHaveBeenCalledTimes(1);
    h.suivante();
    expect(cadres()).toHaveLength(0);
  });

  type CasCadre = [string, (cadre: HTMLIFrameElement) => void];
  it.each<CasCadre>([
    ['the frame offers no document', (cadre) => {
      Object.defineProperty(cadre, 'contentDocument', { get: () => null });
      Object.defineProperty(cadre, 'contentWindow', { get: () => null });
    }],
    ['writing into the frame throws', (cadre) => {
      const doc = cadre.contentDocument as Document;
      vi.spyOn(doc, 'write').mockImplementation(() => { throw new Error('refusé'); });
    }],
  ])('%s: main dialog at once, no frame left', async (_, saboter) => {
    const h = horloge();
    const principale = espionnerImpressionPrincipale();
    const creer = document.createElement.bind(document);
    vi.spyOn(document, 'createElement').mockImplementation((nom: string) => {
      const el = creer(nom);
      if (el instanceof HTMLIFrameElement) {
        // The frame gets its document only once attached, so the sabotage waits for that.
        const attacher = document.body.appendChild.bind(document.body);
        vi.spyOn(document.body, 'appendChild').mockImplementationOnce(<T extends Node>(n: T) => {
          const r = attacher(n);
          saboter(el);
          return r;
        });
      }
      return el;
    });
    await expect(imprimerDocument(listeReparations(2, 'portrait'), { document, planifier: h.planifier })).resolves.toEqual({
      ok: false,
      message: MESSAGE_IMPRESSION_REPLI,
    });
    expect(principale).toHaveBeenCalledTimes(1);
    expect(h.delais()).toEqual([]);
    expect(cadres()).toHaveLength(0);
  });

  it('when the main dialog fails too, the error reaches the caller and no frame is left', async () => {
    const h = horloge();
    vi.spyOn(window, 'print').mockImplementation(() => {
      throw new Error('aucune imprimante');
    });
    const promesse = imprimerDocument(listeReparations(2, 'portrait'), { document, planifier: h.planifier });
    sansFocus(cadres()[0]);
    vi.spyOn(cadres()[0].contentWindow as Window, 'print').mockImplementation(() => {
      throw new Error('bloqué');
    });
    h.suivante();
    await expect(promesse).rejects.toThrow('aucune imprimante');
    expect(cadres()).toHaveLength(0);
  });
});
