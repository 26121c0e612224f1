// Serves the bench page on loopback (a secure context, so WebCrypto exists).
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vite';

export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  server: { host: '127.0.0.1', port: 5178, strictPort: false, fs: { allow: ['../..'] } },
  logLevel: 'warn',
});
