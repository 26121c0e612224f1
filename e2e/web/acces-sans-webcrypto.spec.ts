// A page without crypto.subtle (as on a phone over plain http): the owner's
// set-up and the lock screen derive through the WebAssembly library in a
// worker, and the stored digest is the standard PBKDF2-HMAC-SHA-256.
import { pbkdf2Sync } from 'node:crypto';
import { expect, test } from '@playwright/test';
import { DELAI_DERIVATION, deverrouiller, deverrouillerVersAccueil, installerProprietaire, verrouiller } from '../pages/atelier';

test('without WebCrypto: set-up and unlock through the library path in a reused worker', async ({ page }) => {
  test.setTimeout(180_000);
  await page.addInitScript(() => Object.defineProperty(globalThis.crypto, 'subtle', { value: undefined }));
  const workers: string[] = [];
  page.on('worker', (w) => workers.push(w.url()));
  await page.goto('/');
  expect(await page.evaluate(() => globalThis.crypto.subtle)).toBeUndefined();

  await installerProprietaire(page, { identifiant: 'Patron', pin: '123456' });
  const comptes = await page.evaluate(async () => {
    const nom = (await indexedDB.databases()).map((d) => d.name ?? '').find((n) => n.startsWith('talven_'));
    const db = await new Promise<IDBDatabase>((ok, ko) => {
      const r = indexedDB.open(nom!);
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
    return new Promise<{ sel_hex: string; pin_hash_hex: string }[]>((ok, ko) => {
      const r = db.transaction('comptes').objectStore('comptes').getAll();
      r.onsuccess = () => ok(r.result);
      r.onerror = () => ko(r.error);
    });
  });
  expect(comptes).toHaveLength(1);
  const { sel_hex, pin_hash_hex } = comptes[0];
  expect(pin_hash_hex).toBe(pbkdf2Sync('123456', Buffer.from(sel_hex, 'hex'), 600_000, 32, 'sha256').toString('hex'));

  await verrouiller(page);
  await deverrouiller(page, '654321', 'Patron');
  await expect(page.getByRole('alert')).toHaveText('Code PIN incorrect. Veuillez réessayer.', { timeout: DELAI_DERIVATION });
  await deverrouillerVersAccueil(page, '123456', 'Patron');

  // Three derivations, one after another: one worker served them all.
  expect(workers.filter((u) => u.includes('pbkdf2'))).toHaveLength(1);
});
