import { describe, expect, it } from 'vitest';

import { MODULES, type DescripteurModule } from '../../records';
import { champsAGuider, nomDocument } from './guide';

describe('help how-to', () => {
  it('names the eleven required fields of the repair module in descriptor order', () => {
    const attendus = MODULES[0].champs.filter((c) => c.obligatoire).map((c) => c.libelle);
    expect(attendus).toHaveLength(11);
    expect(champsAGuider(MODULES[0])).toBe(attendus.join(', '));
  });
  it('falls back to the first four labels and a generic document name', () => {
    const sans = { ...MODULES[1], champs: MODULES[1].champs.map((c) => ({ ...c, obligatoire: false })), documents: [] } as DescripteurModule;
    expect(champsAGuider(sans)).toBe(MODULES[1].champs.slice(0, 4).map((c) => c.libelle).join(', '));
    expect(nomDocument(sans)).toBe('Document A4');
  });
});
