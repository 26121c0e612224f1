// @vitest-environment jsdom
import { act } from 'react';
import { expect, it, vi } from 'vitest';
import type { ModeleDocument, Orientation } from '..';
import { fermerSurcouches } from '../../ui';
import { montageParTest } from '../../ui/test-outils';
import { VisionneuseA4 } from './VisionneuseA4';

const dom = montageParTest();

function modele(n: number, orientation: Orientation): ModeleDocument {
  return {
    titre: 'État — Réparations',
    dateDocument: '02/03/2025',
    structure: {
      nomOrganisme: 'Atelier <b>Volta</b>',
      niveaux: [],
      mentionsDroite: '',
      villeSignature: '',
      signataireTitre: '',
      signataireNom: '',
      signataireFonction: '',
      afficherLogo: false,
      logoDataUrl: '',
      apposerSignature: false,
      signatureDataUrl: '',
      apposerCachet: false,
      cachetDataUrl: '',
    },
    entetes: ['Client', 'Total'],
    lignes: Array.from({ length: n }, (_, i) => [`Client ${i + 1}`, '1 000']),
    ligneTotaux: [`TOTAL (${n})`, `${n} 000`],
    alignements: ['left', 'right'],
    alignementsEntetes: [],
    alignementsCellules: [],
    densiteTableau: 'normal',
    signable: true,
    orientation,
  };
}

const $ = (id: string) => dom.conteneur.querySelector<HTMLElement>(`[data-testid="${id}"]`)!;
const feuille = () => $('apercu-feuille-a4').textContent ?? '';

function ouvrir(n: number, orientation: Orientation) {
  const onFermer = vi.fn();
  act(() =>
    dom.racine.render(
      <VisionneuseA4
        modele={modele(n, orientation)}
        typeDocument="liste"
        genererPdfBase64={async () => ''}
        nomFichierPdf="reparations-portrait.pdf"
        onChangerOrientation={() => {}}
        onImprimer={() => {}}
        onTelechargerPdf={() => {}}
        onOuvrirExterne={() => {}}
        onFermer={onFermer}
      />,
    ),
  );
  return onFermer;
}

it('17 records in portrait: two pages, totals and signature on page 2 only', () => {
  ouvrir(17, 'portrait');
  expect($('visualiseur-a4-interne').getAttribute('aria-label')).toBe('Visualiseur PDF A4 : État — Réparations');
  expect($('doc-page-ind').textContent).toBe('Page 1 / 2');
  expect(feuille()).toContain('Client 16');
  expect(feuille()).not.toContain('TOTAL (17)');
  expect(feuille()).not.toContain('Signature et cachet');
  expect(feuille()).toContain('A4 Portrait · Page 1 / 2');

  act(() => $('doc-page-suiv').click());
  expect($('doc-page-ind').textContent).toBe('Page 2 / 2');
  expect(feuille()).toContain('Client 17');
  expect(feuille()).not.toContain('Client 16');
  expect(feuille()).toContain('TOTAL (17)');
  expect(feuille()).toContain('Fait à ________, le 02/03/2025');
  expect(feuille()).toContain('A4 Portrait · Page 2 / 2');
});

it('5 records in landscape: "Page 1 / 1" with the totals row under the rows', () => {
  ouvrir(5, 'landscape');
  expect($('doc-page-ind').textContent).toBe('Page 1 / 1');
  const lignes = [...$('apercu-feuille-a4').querySelectorAll('tbody tr')].map((tr) => tr.textContent);
  expect(lignes.at(-1)).toBe('TOTAL (5)5 000');
  expect(lignes).toHaveLength(6);
  // Profile texts are shown as text, never as markup.
  expect($('doc-a4-header-3col').textContent).toContain('Atelier <b>Volta</b>');
  expect($('doc-a4-header-3col').querySelector('b')).toBeNull();
});

it.each([
  { comment: 'Escape', agir: () => document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })) },
  { comment: 'the back action', agir: () => fermerSurcouches() },
  { comment: 'Fermer', agir: () => $('fermer-apercu').click() },
  { comment: 'Retour', agir: () => $('doc-btn-retour').click() },
])('$comment closes the viewer once, unseen by the screen below', ({ agir }) => {
  const dessous = vi.fn();
  window.addEventListener('keydown', dessous);
  const onFermer = ouvrir(3, 'portrait');
  act(agir);
  window.removeEventListener('keydown', dessous);
  expect(onFermer).toHaveBeenCalledTimes(1);
  expect(dessous).not.toHaveBeenCalled();
});

it('"Plein écran" is offered where it changes something: not on a phone, where the viewer always fills the screen', () => {
  const largeur = window.innerWidth;
  try {
    for (const [l, offert] of [
      [1280, true],
      [360, false],
    ] as const) {
      Object.defineProperty(window, 'innerWidth', { configurable: true, value: l });
      act(() => dom.racine.render(<></>));
      ouvrir(3, 'portrait');
      expect(dom.conteneur.querySelector('[data-testid="doc-plein-ecran"]') !== null, `${l} px`).toBe(offert);
    }
  } finally {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: largeur });
  }
});
