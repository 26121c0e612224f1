import { describe, expect, it } from 'vitest';

import { empreinteCourte, horodatageAffiche, texteVerification } from './format';

describe('journal screen texts', () => {
  it.each([
    ['2026-11-29T08:15:30.123Z', '2026-11-29 08:15:30'],
    ['2026-01-02T00:00:00Z', '2026-01-02 00:00:00'],
  ])('horodatage %s', (iso, texte) => expect(horodatageAffiche(iso)).toBe(texte));
  it('keeps 12 hex digits of the digest', () => {
    expect(empreinteCourte('0123456789abcdef'.repeat(4))).toBe('0123456789ab');
  });
  it.each([
    [{ intact: true, total: 0 }, 'Chaîne SHA-256 intacte (0 entrées).'],
    [{ intact: true, total: 17 }, 'Chaîne SHA-256 intacte (17 entrées).'],
    [{ intact: false, total: 17, anomalieIndex: 0 }, "Anomalie détectée à l'index 0."],
    [{ intact: false, total: 17, anomalieIndex: 9 }, "Anomalie détectée à l'index 9."],
  ])('%o', (r, texte) => expect(texteVerification(r)).toBe(texte));
});
