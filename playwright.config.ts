import { defineConfig } from '@playwright/test';

// Debian's Chromium, never a downloaded browser. The background-networking
// switches keep it from reaching for hosts that this machine cannot resolve.
export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// Several worktrees share this machine: TALVEN_E2E_PORT gives each its own preview server.
const PORT = Number(process.env.TALVEN_E2E_PORT ?? 4173);
const ADRESSE = `http://127.0.0.1:${PORT}/`;

export default defineConfig({
  testDir: 'e2e',
  timeout: 60_000,
  retries: 0,
  workers: 1,
  reporter: [['list']],
  projects: [
    {
      name: 'web',
      testDir: 'e2e/web',
      use: {
        baseURL: ADRESSE,
        browserName: 'chromium',
        launchOptions: { executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS },
      },
    },
    {
      name: 'desktop',
      testDir: 'e2e/desktop',
      timeout: 120_000,
    },
  ],
  webServer: {
    command: `npx vite preview --host 127.0.0.1 --port ${PORT} --strictPort`,
    url: ADRESSE,
    reuseExistingServer: !process.env.CI,
    timeout: 60_000,
  },
});
