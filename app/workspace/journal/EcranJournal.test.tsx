// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { act } from 'react';
import { expect, it } from 'vitest';
import { ajouterJournal, fermerBase, ouvrirBase } from '../../records';
import { montageParTest } from '../../ui/test-outils';
import { EcranJournal } from './EcranJournal';

let n = 0;
const dom = montageParTest(() => ouvrirBase('test-ecran-journal-' + n++), fermerBase);

const texte = () => dom.conteneur.textContent ?? '';
// The store answers after some turns of the event loop.
const jusqua = async (condition: () => boolean) => {
  for (let i = 0; i < 500 && !condition(); i++) await act(async () => new Promise((r) => setTimeout(r, 0)));
};

it('an entry appended while the journal is open shows without leaving the screen', async () => {
  await act(async () => dom.racine.render(<EcranJournal />));
  await jusqua(() => texte().includes('Aucune entrée dans le journal.'));
  await act(async () => void (await ajouterJournal('gerant', 'MAJ_PARAMETRES', 'structure', 'Atelier')));
  await jusqua(() => texte().includes('MAJ_PARAMETRES'));
  expect(texte()).toContain('MAJ_PARAMETRES');
  expect(texte()).not.toContain('Aucune entrée dans le journal.');
});
