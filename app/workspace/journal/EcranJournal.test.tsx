// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, expect, it } from 'vitest';
import { ajouterJournal, fermerBase, ouvrirBase } from '../../records';
import { EcranJournal } from './EcranJournal';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let conteneur: HTMLDivElement;
let racine: Root;
let n = 0;
beforeEach(() => {
  ouvrirBase('test-ecran-journal-' + n++);
  conteneur = document.createElement('div');
  document.body.appendChild(conteneur);
  racine = createRoot(conteneur);
});
afterEach(() => {
  act(() => racine.unmount());
  conteneur.remove();
  fermerBase();
});

const texte = () => conteneur.textContent ?? '';
// The store answers after some turns of the event loop.
const jusqua = async (condition: () => boolean) => {
  for (let i = 0; i < 500 && !condition(); i++) await act(async () => new Promise((r) => setTimeout(r, 0)));
};

it('an entry appended while the journal is open shows without leaving the screen', async () => {
  await act(async () => racine.render(<EcranJournal />));
  await jusqua(() => texte().includes('Aucune entrée dans le journal.'));
  await act(async () => void (await ajouterJournal('gerant', 'MAJ_PARAMETRES', 'structure', 'Atelier')));
  await jusqua(() => texte().includes('MAJ_PARAMETRES'));
  expect(texte()).toContain('MAJ_PARAMETRES');
  expect(texte()).not.toContain('Aucune entrée dans le journal.');
});
