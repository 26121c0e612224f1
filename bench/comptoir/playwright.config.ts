// Counter documents benchmark: the shop-scale bench's set-up (Chromium, the page
// served by vite preview, BANC_DIST, TALVEN_EXECUTABLE) with this folder's spec.
// Run by hand: make build && npx playwright test -c bench/comptoir/playwright.config.ts
import { defineConfig } from '@playwright/test';

import echelle from '../echelle/playwright.config';

export default defineConfig({ ...echelle, timeout: 600_000 });
