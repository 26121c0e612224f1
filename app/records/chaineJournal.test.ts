import { describe, expect, it } from 'vitest';
import { VerificateurChaine, comparerMaillons, trierMaillons, type EntreeJournal, type Maillon } from './chaineJournal';

const lien = (horodatage: string | null, id: string): Maillon => ({ id, horodatage, hashPrecedent: '', hashCourant: id, empreinteJuste: true });

/** A fixed shuffle, so that a failure can be replayed. */
function melanger<T>(v: T[], graine = 7): T[] {
  const r = [...v];
  let x = graine;
  for (let i = r.length - 1; i > 0; i--) {
    x = (x * 1103515245 + 12345) % 2147483648;
    const j = x % (i + 1);
    [r[i], r[j]] = [r[j], r[i]];
  }
  return r;
}

describe('links put in journal order', () => {
  const bien = (i: number) => new Date(Date.UTC(2024, 1, 28, 23, 59, 58) + i * 997).toISOString();
  const cas: [string, Maillon[]][] = [
    ['times of the usual shape across a month, a leap day and a year', Array.from({ length: 400 }, (_, i) => lien(i < 390 ? bien(i * 50_000) : `2025-01-01T00:00:0${i - 390}.000Z`, `id-${i}`))],
    ['entries sharing a time go by id', ['b', 'a', 'c', 'e', 'd'].flatMap((id, i) => [lien('2026-05-01T10:00:00.000Z', id), lien(bien(i), `x${id}`)])],
    ['a time without its milliseconds among the usual ones', [lien('2026-05-01T10:00:00Z', 'a'), lien('2026-05-01T10:00:00.000Z', 'b'), lien('2026-05-01T09:59:59.999Z', 'c')]],
    ['out-of-range fields and other shapes', ['2025-13-01T00:00:00.000Z', '2025-02-31T00:00:00.000Z', '2025-03-01', '31/02/2025', '2025-03-01T24:00:00.000Z', '+02025-03-01T00:00:00.000Z', ''].map((h, i) => lien(h, `o${i}`)).concat(lien(bien(1), 'n'))],
    ['an entry without a time goes last', [lien(null, 'z'), lien(bien(2), 'b'), lien(bien(1), 'a'), lien(null, 'y')]],
    ['none', []],
  ];
  it.each(cas)('%s', (_nom, liens) => {
    const attendu = [...liens].sort(comparerMaillons).map((m) => m.id);
    expect(trierMaillons(melanger(liens)).map((m) => m.id)).toEqual(attendu);
  });

  // The check orders each lot as it arrives and merges the lots at the end.
  const entree = (m: Maillon) => ({ id: m.id, horodatage: m.horodatage, hash_courant: m.id }) as unknown as EntreeJournal;
  it.each(cas)('%s, read in lots of uneven sizes', (_nom, liens) => {
    const attendu = [...liens].sort(comparerMaillons).map((m) => m.id);
    for (const tailles of [[1], [5, 1, 17, 2], [1000]]) {
      const verificateur = new VerificateurChaine();
      const melanges = melanger(liens, 11);
      for (let debut = 0, k = 0; debut < melanges.length; k++) {
        const lot = melanges.slice(debut, debut + tailles[k % tailles.length]).map(entree);
        verificateur.ajouter(lot, lot.map((e) => e.hash_courant));
        debut += lot.length;
      }
      expect(verificateur.tries().map((m) => m.id)).toEqual(attendu);
    }
  });
});
