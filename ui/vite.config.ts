/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { readFileSync } from 'node:fs';

const { version } = JSON.parse(readFileSync(new URL('./package.json', import.meta.url), 'utf8'));

export default defineConfig({
  plugins: [react(), tailwindcss()],
  base: './',
  define: { __APP_VERSION__: JSON.stringify(version) },
  build: { outDir: '../dist', emptyOutDir: true, chunkSizeWarningLimit: 4096 },
  // The change log at the repository's root is bundled with the interface.
  server: { port: 5173, strictPort: true, fs: { allow: ['.', '../CHANGELOG.md'] } },
  // Pure logic (*.test.ts) runs in Node; components (*.test.tsx), and the few logic tests that need
  // a page (their first line says `@vitest-environment jsdom`), in jsdom, whose set-up is most of
  // a file's time.
  test: {
    // Each file still gets its own module graph and page, in a VM context of a long-lived worker
    // rather than a fresh one: 35 s instead of 90 s for the suite on two cores.
    pool: 'vmThreads',
    // One worker per core (the default leaves one core idle, half the machine on two cores).
    maxWorkers: '100%',
    exclude: ['node_modules/**', 'e2e/**'],
    projects: [
      { extends: true, test: { name: 'logic', environment: 'node', include: ['**/*.test.ts'] } },
      { extends: true, test: { name: 'components', environment: 'jsdom', include: ['**/*.test.tsx'] } },
    ],
  },
});
