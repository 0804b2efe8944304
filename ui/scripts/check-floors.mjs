// Keeps the interface's floors: api/ → kit/ → feature folders → shell/ → main.tsx. An import may
// only go down or stay on its floor; a feature reaches another feature only through its index.ts,
// and no chain of imports comes back to where it started. Prints every breach and exits 1.
//   node scripts/check-floors.mjs
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, posix, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const skipped = new Set(['node_modules', 'e2e', 'scripts', 'public', 'dist']);
const floors = { api: 0, kit: 1, shell: 3 };
const FEATURE = 2;
const TOP = 4;

function sourceFiles(dir, out = []) {
  for (const name of readdirSync(join(root, dir))) {
    const path = dir ? `${dir}/${name}` : name;
    if (skipped.has(name) || name.startsWith('.')) continue;
    if (statSync(join(root, path)).isDirectory()) sourceFiles(path, out);
    else if (/\.(ts|tsx)$/.test(name) && !name.endsWith('.d.ts') && path !== 'vite.config.ts') out.push(path);
  }
  return out;
}

/** The folder a file belongs to ('' for main.tsx and other files at the top). */
const areaOf = (file) => (file.includes('/') ? file.split('/')[0] : '');
const floorOf = (file) => {
  const area = areaOf(file);
  if (area === '') return TOP;
  return floors[area] ?? FEATURE;
};
const isFeature = (file) => floorOf(file) === FEATURE;

function resolveImport(from, spec) {
  const base = posix.normalize(posix.join(posix.dirname(from), spec));
  const candidates = [base, `${base}.ts`, `${base}.tsx`, `${base}/index.ts`, `${base}/index.tsx`];
  return candidates.find((path) => existsSync(join(root, path)) && statSync(join(root, path)).isFile()) ?? null;
}

const IMPORT = /(?:\bfrom\s*|\bimport\s*\(?\s*|\bvi\.mock\(\s*)(['"])(\.{1,2}\/[^'"]+)\1/g;
const files = sourceFiles('');
const graph = new Map();
const breaches = [];

for (const file of files) {
  const text = readFileSync(join(root, file), 'utf8');
  const targets = [];
  for (const match of text.matchAll(IMPORT)) {
    const spec = match[2];
    // A query such as ?raw or ?url only says how the file is loaded.
    const target = resolveImport(file, spec.replace(/\?.*$/, ''));
    if (!target) {
      breaches.push(`${file}: cannot resolve '${spec}'`);
      continue;
    }
    if (relative(root, join(root, target)).startsWith('..')) continue;
    targets.push(target);
    const [fromArea, toArea] = [areaOf(file), areaOf(target)];
    if (floorOf(target) > floorOf(file)) {
      breaches.push(`${file}: imports '${spec}', a higher floor (${toArea || 'top'} above ${fromArea || 'top'})`);
    } else if (isFeature(target) && toArea !== fromArea && !/^[^/]+\/index\.tsx?$/.test(target)) {
      breaches.push(`${file}: imports '${spec}', an internal of ${toArea}/ (use ${toArea}/index.ts)`);
    }
  }
  graph.set(file, targets);
}

// Import cycles, reported once each by their first file in a depth-first walk.
const state = new Map();
function walk(file, trail) {
  state.set(file, 'open');
  for (const next of graph.get(file) ?? []) {
    if (state.get(next) === 'open') {
      breaches.push(`import cycle: ${[...trail.slice(trail.indexOf(next)), next].join(' → ')}`);
    } else if (!state.has(next)) {
      walk(next, [...trail, next]);
    }
  }
  state.set(file, 'done');
}
for (const file of files) if (!state.has(file)) walk(file, [file]);

if (breaches.length) {
  console.error(`Floor check failed (${breaches.length}):\n  ${breaches.join('\n  ')}`);
  process.exit(1);
}
console.log(`Floor check: ${files.length} files, every import goes down a floor or through a feature's index.`);
