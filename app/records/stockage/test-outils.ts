// Shared set-up of the store tests: a fresh database per test.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach } from 'vitest';
import type { FicheModule } from '../catalogue-types';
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

/** A record as the store holds it, envelope included, with these fields. */
export const ficheStockee = (id: string, version: number, extra: Record<string, unknown> = {}): FicheModule => ({
  id,
  op_uuid: `op-${id}-${version}`,
  version_enregistrement: version,
  cree_le: '2026-01-01T00:00:00.000Z',
  modifie_le: '2026-01-01T00:00:00.000Z',
  est_exemple: false,
  est_formation: false,
  ...extra,
});
