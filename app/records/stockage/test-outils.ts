// Shared set-up of the store tests: a fresh database per test.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach } from 'vitest';
import { nouvelUuid } from '../ids';
import { fermerBase, ouvrirBase } from './base';

export function baseIsoleeParTest(): void {
  beforeEach(() => ouvrirBase(`test-${nouvelUuid()}`));
  afterEach(() => fermerBase());
}
