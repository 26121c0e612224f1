import { defineConfig } from 'vite';
import { fileURLToPath } from 'node:url';

// The bench page, built as the application is (the PDF worker bundled with its engine).
export default defineConfig({
  root: fileURLToPath(new URL('./page', import.meta.url)),
  base: './',
  publicDir: false,
  logLevel: 'warn',
  build: { outDir: '/tmp/banc-documents-dist', emptyOutDir: true },
});
