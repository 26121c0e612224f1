// Report benchmark: the shop-scale bench's set-up with this folder's spec.
// Run by hand: make build && npx playwright test -c bench/rapports/playwright.config.ts
import { defineConfig } from '@playwright/test';

import echelle from '../echelle/playwright.config';

export default defineConfig({ ...echelle, timeout: 1_800_000 });
