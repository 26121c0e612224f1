// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { act } from 'react';
import { expect, it, vi } from 'vitest';
import { PROFIL_PAR_DEFAUT, fermerBase, ouvrirBase } from '../../records';
import { dialogueOuvert, fermerDialogue } from '../../ui';
import { montageParTest } from '../../ui/test-outils';
import { DialogueSauvegarde } from './DialogueSauvegarde';

let n = 0;
const dom = montageParTest(() => ouvrirBase('test-dialogue-sauvegarde-' + n++), fermerBase);
const q = (id: string) => dom.conteneur.querySelector<HTMLElement>(`[data-testid="${id}"]`);

function saisir(entree: HTMLInputElement, valeur: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  setter.call(entree, valeur);
  entree.dispatchEvent(new Event('input', { bubbles: true }));
}

it('refuses a five-character pass-phrase on the spot, clears the error as the user types, and closes on back', async () => {
  const props = { profil: PROFIL_PAR_DEFAUT, utilisateur: 'patron', onFermer: vi.fn(), onExportee: vi.fn(), onRestauree: vi.fn() };
  await act(async () => dom.racine.render(<DialogueSauvegarde demande={{ mode: 'import', fichier: new Blob(['{}']) }} {...props} />));
  expect(q('modal-sauvegarde')?.getAttribute('aria-label')).toBe('Sauvegarde chiffrée AES-256-GCM');
  expect(q('modal-sauvegarde')?.textContent).toContain('Restaurer une sauvegarde chiffrée');
  expect(q('confirmer-sauvegarde')?.textContent).toBe('Déchiffrer et restaurer');

  await act(async () => saisir(q('input-phrase-sauvegarde') as HTMLInputElement, 'abcde'));
  await act(async () => q('confirmer-sauvegarde')!.click());
  expect(q('erreur-sauvegarde')?.textContent).toBe('La phrase secrète doit contenir au moins 6 caractères.');
  expect(props.onRestauree).not.toHaveBeenCalled();
  await act(async () => saisir(q('input-phrase-sauvegarde') as HTMLInputElement, 'abcdef'));
  expect(q('erreur-sauvegarde')).toBeNull();

  expect(dialogueOuvert()).toBe(true);
  act(() => fermerDialogue());
  expect(props.onFermer).toHaveBeenCalledTimes(1);
  await act(async () => dom.racine.render(<></>));
  expect(dialogueOuvert()).toBe(false);
});
