// Counter documents benchmark: the built page in Debian's Chromium and in the real window.
// Run by hand: make build && npx playwright test -c bench/comptoir/playwright.config.ts
// BANC_DIST serves another build of the page, TALVEN_EXECUTABLE runs another window.
import { fileURLToPath } from 'node:url';

import { defineConfig } from '@playwright/test';

import { CHROMIUM_ARGS } from '../../playwright.config';

const PORT = Number(process.env.TALVEN_E2E_PORT ?? 4173);
const DIST = process.env.BANC_DIST ? ` --outDir ${process.env.BANC_DIST}` : '';

export default defineConfig({
  testDir: '.',
  testMatch: 'banc.spec.ts',
  timeout: 600_000,
  workers: 1,
  reporter: [['list']],
  use: {
    baseURL: `http://127.0.0.1:${PORT}/`,
    browserName: 'chromium',
    launchOptions: { executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS },
  },
  webServer: {
    command: `npx vite preview --host 127.0.0.1 --port ${PORT} --strictPort${DIST}`,
    url: `http://127.0.0.1:${PORT}/`,
    cwd: fileURLToPath(new URL('../..', import.meta.url)),
    reuseExistingServer: false,
  },
});
