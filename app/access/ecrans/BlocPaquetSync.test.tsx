// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { act } from 'react';
import { expect, it, vi } from 'vitest';
import { fermerBase, ouvrirBase, restaurerDonnees } from '../../records';
import { montageParTest } from '../../ui/test-outils';
import { BlocPaquetSync } from './BlocPaquetSync';

let n = 0;
const dom = montageParTest(() => ouvrirBase('test-paquet-sync-' + n++), fermerBase);

const jusqua = async (condition: () => boolean) => {
  for (let i = 0; i < 500 && !condition(); i++) await act(async () => new Promise((r) => setTimeout(r, 0)));
};

const fiche = (id: string, note: string) => ({ id, op_uuid: 'op-' + note, version_enregistrement: 2, modifie_le: '2026-01-01T00:00:00.000Z', note });

async function choisir(texte: string) {
  const entree = dom.conteneur.querySelector<HTMLInputElement>('[data-testid="input-importer-paquet-sync"]')!;
  Object.defineProperty(entree, 'files', { value: [new File([texte], 'sync-atl-1.json', { type: 'application/json' })], configurable: true });
  await act(async () => void entree.dispatchEvent(new Event('change', { bubbles: true })));
}

it('hands the conflicts of an imported package to the callback and shows their count', async () => {
  await restaurerDonnees({ reparations_atelier: [fiche('a', 'locale'), fiche('b', 'pareille')] }, 'patron');
  const onConflits = vi.fn();
  const onMessage = vi.fn();
  const occuper = <T,>(action: () => Promise<T>) => action();
  await act(async () =>
    dom.racine.render(<BlocPaquetSync appareilCourt="ABCD" auteur="patron" occupe={false} occuper={occuper} onMessage={onMessage} onConflits={onConflits} />),
  );
  await choisir(JSON.stringify({ tables: { reparations_atelier: [fiche('a', 'distante'), fiche('b', 'pareille')] }, tombstones: [] }));
  await jusqua(() => onMessage.mock.calls.length > 0);
  expect(onMessage).toHaveBeenCalledWith('Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 1 conflit(s) à arbitrer.');
  expect(onConflits).toHaveBeenCalledTimes(1);
  expect(onConflits.mock.calls[0][0]).toEqual([
    { table: 'reparations_atelier', id: 'a', local: fiche('a', 'locale'), distant: fiche('a', 'distante'), source: 'paquet' },
  ]);

  // A package without disagreements does not call it; the chooser was reset, so the same file can come again.
  expect(dom.conteneur.querySelector<HTMLInputElement>('[data-testid="input-importer-paquet-sync"]')!.value).toBe('');
  await choisir('pas du json');
  await jusqua(() => onMessage.mock.calls.length > 1);
  expect(onMessage).toHaveBeenLastCalledWith('Fichier de synchronisation invalide.');
  expect(onConflits).toHaveBeenCalledTimes(1);
});
