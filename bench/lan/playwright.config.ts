import { defineConfig } from '@playwright/test';

// Benchmarks of LAN sharing in the real desktop window; not part of the test suite.
// Run: make build && npx playwright test -c bench/lan/playwright.config.ts
export default defineConfig({
  testDir: '.',
  testMatch: '*.banc.ts',
  timeout: 900_000,
  workers: 1,
  reporter: [['list']],
});
