import { cpSync, existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { defineConfig, type Plugin } from 'vitest/config';
import react from '@vitejs/plugin-react';

// The icon drawings and logos live beside the sources (the page names them
// "./icones/<nom>.svg"); copying them into dist/ lets the browser preview, the
// desktop window and the LAN server serve one identical set of files.
const DOSSIERS_MEDIAS = ['icones', 'medias/logos'];

function copierMedias(): Plugin {
  let sortie = 'dist';
  return {
    name: 'talven-copier-medias',
    apply: 'build',
    configResolved(config) {
      sortie = resolve(config.root, config.build.outDir);
    },
    closeBundle() {
      for (const dossier of DOSSIERS_MEDIAS) {
        const source = resolve(import.meta.dirname, dossier);
        if (existsSync(source)) cpSync(source, resolve(sortie, dossier), { recursive: true });
      }
    },
  };
}

// Relative base: the same build is served by the desktop window's private
// scheme and by the LAN server at http://<address>:<port>/.
export default defineConfig({
  base: './',
  plugins: [react(), copierMedias()],
  // ES workers split like the page does: the PDF worker loads the same engine and
  // font chunks as the page's same-thread fallback, and dist holds them once.
  worker: { format: 'es' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    chunkSizeWarningLimit: 2048,
  },
  test: {
    include: ['app/**/*.test.ts', 'app/**/*.test.tsx'],
    environment: 'node',
  },
});
