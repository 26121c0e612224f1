// Shared set-up of the store tests: a fresh database per test.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach } from 'vitest';
import { nouvelUuid } from '../ids';
import { fermerBase, ouvrirBase } from './base';

export function baseIsoleeParTest(): void {
  beforeEach(() => ouvrirBase(`test-${nouvelUuid()}`));
  afterEach(() => fermerBase());
}

/** Every table of the store, whole: compared before and after an operation that must change nothing. */
export async function instantaneBase(): Promise<Record<string, unknown[]>> {
  const { base } = await import('./base');
  const tout: Record<string, unknown[]> = {};
  for (const t of base().tables) tout[t.name] = await t.toArray();
  return tout;
}
