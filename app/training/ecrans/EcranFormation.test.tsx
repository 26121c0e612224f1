// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { act } from 'react';
import { expect, it, vi } from 'vitest';
import { MODULES, enregistrerFiche, fermerBase, ouvrirBase } from '../../records';
import { montageParTest } from '../../ui/test-outils';
import { evaluerModule, genererQuestions } from '..';
import { EcranFormation } from './EcranFormation';

let n = 0;
const dom = montageParTest(() => ouvrirBase('test-ecran-formation-' + n++), fermerBase);

const texte = () => dom.conteneur.textContent ?? '';
const parTestId = (id: string) => dom.conteneur.querySelector<HTMLElement>(`[data-testid="${id}"]`);
const jusqua = async (condition: () => boolean) => {
  for (let i = 0; i < 500 && !condition(); i++) await act(async () => new Promise((r) => setTimeout(r, 0)));
};
const cliquer = (el: Element | null | undefined) => act(async () => (el as HTMLElement).click());
const bonnes = (moduleId: string) => genererQuestions(MODULES.find((m) => m.id === moduleId)!).map((q) => q.bonneIndex);

it('practice records and results written elsewhere show without leaving the screen', async () => {
  const pratiquer = vi.fn();
  await act(async () => dom.racine.render(<EcranFormation modules={MODULES} apprenant="Awa N" onDemarrerPratique={pratiquer} />));
  await jusqua(() => parTestId('fiches-formation-module3')?.textContent === '0');

  await act(async () => void (await enregistrerFiche(MODULES[2].table, { designation: 'Écran essai' }, 'awa', true)));
  await act(async () => void (await enregistrerFiche(MODULES[2].table, { designation: 'Écran réel' }, 'awa', false)));
  await jusqua(() => parTestId('fiches-formation-module3')?.textContent === '1');
  expect(parTestId('fiches-formation-module3')?.textContent).toBe('1');

  // Another tab grades: the card follows the store.
  await act(async () => void (await evaluerModule(MODULES[2], bonnes('module3'), 'Awa N')));
  await jusqua(() => parTestId('badge-formation-module3')?.textContent === 'Réussi');
  expect(parTestId('certificat-module3')).not.toBeNull();

  await cliquer([...parTestId('carte-formation-module3')!.querySelectorAll('button')].find((b) => b.textContent?.includes("S'entraîner")));
  expect(pratiquer).toHaveBeenCalledWith('module3');
});

it('the diploma card once all five are passed; each opening a new reference; Fermer empties the message', async () => {
  for (const m of MODULES) await evaluerModule(m, bonnes(m.id), 'Awa N');
  await act(async () => dom.racine.render(<EcranFormation modules={MODULES} apprenant="Awa N" onDemarrerPratique={() => undefined} />));
  await jusqua(() => parTestId('carte-diplome') !== null);
  expect(parTestId('progression-formation')?.textContent).toBe(
    'Apprenant : Awa N · Progression : 5 module(s) réussi(s) sur 5 (seuil de réussite : 14/20).',
  );

  const references: string[] = [];
  for (let i = 0; i < 2; i++) {
    await cliquer(parTestId('carte-diplome')?.querySelector('button'));
    const feuille = parTestId('feuille-titre')?.textContent ?? '';
    references.push(/DIPL-ATL-\d{4}/.exec(feuille)?.[0] ?? '');
    await cliquer([...parTestId('apercu-titre')!.querySelectorAll('button')].find((b) => b.textContent === 'Fermer'));
    expect(parTestId('apercu-titre')).toBeNull();
    await act(async () => new Promise((r) => setTimeout(r, 5)));
  }
  expect(references[0]).toMatch(/^DIPL-ATL-\d{4}$/);
  expect(references[1]).not.toBe(references[0]);

  // An incomplete quiz: the refusal in the message card, then "Fermer" clears it.
  await cliquer(parTestId('evaluer-module1'));
  await cliquer(parTestId('soumettre-quiz-formation'));
  expect(parTestId('message-formation')?.textContent).toContain('Répondez à l\'ensemble des 5 questions');
  expect(parTestId('quiz-formation')).not.toBeNull();
  await cliquer(parTestId('message-formation')?.querySelector('button'));
  expect(parTestId('message-formation')).toBeNull();
  expect(texte()).toContain('Évaluation vérifiée');
});
