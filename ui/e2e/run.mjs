// Runs the browser journeys against a built backend and interface; builds nothing itself.
//   node e2e/run.mjs <path-to-tessaly-backend> [journey files…] [--grep text] [--workers N] [--retries N]
// Without files, every e2e/journeys/*.mjs runs. Closes with "N passed, M failed".
import { existsSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { distDir, launchBrowser, loadJourneyFile, newContext, openApp, registeredJourneys, startBackend } from './harness.mjs';

function parseArgs(argv) {
  const files = [];
  let grep = null;
  let backendPath = null;
  let workers = 1;
  let retries = 0;
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--grep') grep = argv[++i] ?? '';
    else if (argv[i] === '--workers') workers = Number(argv[++i]) || 1;
    else if (argv[i] === '--retries') retries = Number(argv[++i]) || 0;
    else if (!backendPath) backendPath = resolve(argv[i]);
    else files.push(resolve(argv[i]));
  }
  return { backendPath, files, grep, workers, retries };
}

const { backendPath, files, grep, workers, retries } = parseArgs(process.argv.slice(2));
if (!backendPath || !existsSync(backendPath)) {
  console.error(`usage: node e2e/run.mjs <path-to-tessaly-backend> [journey files…] [--grep text]\nno backend at ${backendPath}`);
  process.exit(2);
}
if (!existsSync(join(distDir, 'index.html'))) {
  console.error(`no built interface in ${distDir} (run \`npm run build\` in ui/ first)`);
  process.exit(2);
}

const journeyDir = fileURLToPath(new URL('./journeys/', import.meta.url));
const toLoad = files.length
  ? files
  : readdirSync(journeyDir)
      .filter((name) => name.endsWith('.mjs'))
      .sort()
      .map((name) => join(journeyDir, name));
for (const file of toLoad) await loadJourneyFile(file);

const chosen = registeredJourneys().filter((j) => !grep || j.name.toLowerCase().includes(grep.toLowerCase()));
let passed = 0;
let failed = 0;
const failures = [];
const flaky = [];
const browser = chosen.length ? await launchBrowser() : null;

// Runs one journey once; says whether it passed and prints what it saw when it did not.
async function runOne(item) {
  const started = Date.now();
  let backend = null;
  let context = null;
  let page = null;
  try {
    if (item.options.startBackend !== false) backend = await startBackend({ backendPath, env: item.options.env });
    context = await newContext(browser);
    if (backend) page = await openApp(context, backend);
    await item.run({ page, backend, backendPath, context, openApp: (b = backend) => openApp(context, b) });
    console.log(`  ✓ ${item.name} (${Date.now() - started} ms)`);
    return true;
  } catch (error) {
    failures.push(`  ✗ ${item.name}: ${String(error?.message ?? error).split('\n')[0]}`);
    const lines = [`  ✗ ${item.name} (${Date.now() - started} ms)`, `      ${String(error?.stack ?? error).split('\n').slice(0, 6).join('\n      ')}`];
    const pages = context?.pages() ?? [];
    if (pages.length) {
      const shot = join(tmpdir(), `tessaly-e2e-failed-${item.name.replace(/\W+/g, '-')}.png`);
      await pages[0].screenshot({ path: shot }).catch(() => undefined);
      lines.push(`      screenshot: ${shot}`);
    }
    if (page?.problems?.length) lines.push(`      page errors: ${page.problems.join(' | ')}`);
    if (backend) lines.push(`      backend log:\n${backend.log().split('\n').slice(-8).join('\n')}`);
    console.log(lines.join('\n'));
    return false;
  } finally {
    await context?.close().catch(() => undefined);
    await backend?.dispose();
  }
}

// Journeys are independent (each has its own backend, HOME and browser context), so a few run at
// once in one browser; the queue keeps the order of the files.
const queue = [...chosen];
const workerCount = Math.max(1, Math.min(workers, queue.length));
await Promise.all(Array.from({ length: workerCount }, async () => {
  for (let item = queue.shift(); item; item = queue.shift()) {
    let ok = await runOne(item);
    for (let attempt = 1; !ok && attempt <= retries; attempt++) {
      console.log(`  ↻ ${item.name}: again (attempt ${attempt + 1})`);
      ok = await runOne(item);
      if (ok) flaky.push(`  ~ ${item.name}`);
    }
    if (ok) passed++;
    else failed++;
  }
}));
await browser?.close();

// Repeated at the end so that a log cut to its tail still names what failed.
if (failures.length) console.log(['failed:', ...failures].join('\n'));
if (flaky.length) console.log(['passed only when run again (flaky, look into it):', ...flaky].join('\n'));
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed > 0 || chosen.length === 0 ? 1 : 0);
