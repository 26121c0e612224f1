import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

// Builds the bench page on its own, with the app's icons beside it.
export default defineConfig({
  root: fileURLToPath(new URL('./page', import.meta.url)),
  base: './',
  plugins: [react()],
  publicDir: false,
  build: { outDir: '/tmp/banc-modules-dist', emptyOutDir: true },
});
