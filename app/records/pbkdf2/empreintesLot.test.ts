import { describe, expect, it } from 'vitest';
import { empreinteSha256 } from '../empreinte';
import { empreintesLot } from './empreintesLot';

describe('digests of a lot in one WebAssembly call', () => {
  it('match the script SHA-256 for each text, across block boundaries and UTF-8', async () => {
    const textes = [
      '',
      'a',
      ...[55, 56, 63, 64, 65, 119, 120, 128].map((n) => 'x'.repeat(n)),
      'é'.repeat(28),
      'Réparation — écran cassé, 12 500 FCFA ✓',
      '😀 ' + 'ü'.repeat(40),
      'seul \ud800 demi',
      'z'.repeat(5000),
    ];
    const attendu = textes.map(empreinteSha256).join('');
    expect(await empreintesLot(textes)).toBe(attendu);
    // A second, larger lot on the same module: its memory grows and its old contents do not leak in.
    const grand = Array.from({ length: 3000 }, (_, i) => `${'h'.repeat(64)}|2026-05-01T10:00:${String(i % 60).padStart(2, '0')}.000Z|patron|CREATION|t:${i}|version=${i}`);
    expect(await empreintesLot(grand)).toBe(grand.map(empreinteSha256).join(''));
    expect(await empreintesLot([])).toBe('');
  });
});
