import { defineConfig } from '@playwright/test';

// Soak of LAN sharing in the real desktop window; minutes long, so not part of the test suite.
// Run: make build && npm run soak:lan   (SOAK_COLLABORATEURS=20 SOAK_SECONDES=300 by default)
export default defineConfig({
  testDir: '.',
  testMatch: '*.soak.ts',
  timeout: 1_800_000,
  workers: 1,
  reporter: [['list']],
});
