// Whole-table reads cut into ranges of primary keys, all asked at once. Ids are
// UUIDs, spread evenly over their hex digits; the open ends take any other key
// (numbers, other texts, arrays), so the ranges together hold every record
// whatever its id, each in one range, in key order.

/** Cuts at each first hex digit: sixteen ranges. */
export const COUPES_HEX: readonly string[] = '123456789abcdef'.split('');

/** Cuts at each half of a first hex digit: thirty-two ranges. */
export const COUPES_DEMI_HEX: readonly string[] = '0123456789abcdef'.split('').flatMap((c, i) => (i === 0 ? ['08'] : [c, c + '8']));

/** Range k (0 to coupes.length) between the sorted cuts; null, every key, when there is no cut. */
export function plageEntre(coupes: readonly string[], k: number): IDBKeyRange | null {
  const bas = k > 0 ? coupes[k - 1] : undefined;
  const haut = k < coupes.length ? coupes[k] : undefined;
  if (bas === undefined) return haut === undefined ? null : IDBKeyRange.upperBound(haut, true);
  return haut === undefined ? IDBKeyRange.lowerBound(bas) : IDBKeyRange.bound(bas, haut, false, true);
}
