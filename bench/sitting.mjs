// A long sitting: real key presses at the end of a 1 MB chapter in Chromium, a save (Ctrl+S, waiting
// for "Saved") every 100 keys, and a visit to every view of the navigator and back every 10,000.
// The memory of the backend and of the browser (PSS of its processes, and the page's JavaScript
// heap after a collection) at the end beside their size after the first 10,000 keys (goal: within
// 10%), and the keystroke p95 at the end beside the p95 after those first 10,000 keys (goal:
// within 1.2×), each over 300 keys measured as bench/keystroke.mjs does.
//   node bench/sitting.mjs build [keys]   (200,000 keys unless told; make bench runs the whole)
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { launchBrowser, newContext, openApp, savedBadge, sleep, startBackend } from '../ui/e2e/harness.mjs';
import { bigChapterText, percentile } from './support.mjs';

const build = resolve(process.argv[2] ?? 'build');
const KEYS = Number(process.argv[3] ?? 200_000);
const SAVE_EVERY = 100;
const VISIT_EVERY = 10_000;
const MEASURED_KEYS = 300;
// Paragraphs of eight sentences, as an author writes them: typed as one endless line, the
// paragraph being written grew by a key at every key, and each key cost more than the one before
// (the editor parses and lays out the whole paragraph under the cursor).
const PHRASE = `${'the river ran on past the stone. '.repeat(8).trimEnd()}\n\n`;

/** Process ids under `root` (itself included), from /proc. */
function processTree(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(name)]);
    } catch {
      // ended meanwhile
    }
  }
  const out = [];
  const walk = (pid) => {
    out.push(pid);
    for (const child of children.get(pid) ?? []) walk(child);
  };
  walk(root);
  return out;
}

/** PSS in MB of the given processes whose command line contains `name`. */
function pssMb(pids, name) {
  let kb = 0;
  for (const pid of pids) {
    try {
      if (!readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(name)) continue;
      kb += Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
    } catch {
      // ended meanwhile
    }
  }
  return kb / 1024;
}

const backend = await startBackend({ backendPath: join(build, 'bin/tessaly-backend') });
const browser = await launchBrowser();
try {
  const record = await backend.api('POST', '/api/projects/create', { folder_path: '', title: 'Sitting', description: '', story_type: 'novel' });
  const chapter = await backend.api('POST', '/api/documents/create-chapter', { folder_path: record.root_path, title: 'Long' });
  await backend.api('POST', '/api/documents/chapter', { folder_path: record.root_path, filename: chapter.filename, content: bigChapterText(1 << 20) });
  const page = await openApp(await newContext(browser), backend);
  await page.getByTitle('Open Sitting').click();
  const editor = page.locator('.cm-content');
  await editor.waitFor();
  const cdp = await page.context().newCDPSession(page);
  await page.evaluate(() => {
    window.__latencies = null;  // an array only while a window of keys is measured
    document.addEventListener(
      'keydown',
      () => {
        if (!window.__latencies) return;
        const start = performance.now();
        requestAnimationFrame(() => setTimeout(() => window.__latencies?.push(performance.now() - start), 0));
      },
      true,
    );
  });

  const openChapter = page.getByTitle(`Open ${chapter.filename} -- double-click to rename`);
  const byTitle = (title) => () => page.getByTitle(title).click();
  const stops = [
    ['Rules for tone, voice, and punctuation', () => openChapter.click()],
    ['Story structure, targets, and plot beats', () => openChapter.click()],
    ['Autonomous Tessaly pipeline (bible to finalize)', () => openChapter.click()],
    ['Character profiles and trait blocks', byTitle('Return to the writing editor')],
  ];
  const focusEnd = async () => {
    await editor.click();
    await page.keyboard.press('Control+End');
  };
  const visitEveryView = async () => {
    for (const [entry, back] of stops) {
      if ((await page.getByTitle(entry).count()) === 0) continue;
      await page.getByTitle(entry).click();
      await sleep(100);
      await back();
      await editor.waitFor();
    }
    await focusEnd();
  };
  const save = async () => {
    await page.keyboard.press('Control+s');
    await savedBadge(page);
  };
  const p95 = async () => {
    await page.evaluate(() => (window.__latencies = []));
    for (let i = 0; i < MEASURED_KEYS; i++) {
      await page.keyboard.type(PHRASE[i % PHRASE.length]);
      await sleep(16);
    }
    await sleep(300);
    const latencies = await page.evaluate(() => {
      const out = window.__latencies;
      window.__latencies = null;
      return out;
    });
    await save();
    return percentile(latencies, 95);
  };
  const memory = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    await sleep(500);
    const { usedSize } = await cdp.send('Runtime.getHeapUsage');
    const pids = processTree(process.pid);
    return { backend: pssMb(pids, 'tessaly-backend'), browser: pssMb(pids, 'chromium'), heap: usedSize / (1 << 20) };
  };

  await focusEnd();
  const started = Date.now();
  let typed = 0;
  let early = null;
  let earlyP95 = null;
  while (typed < KEYS) {
    const chunk = Math.min(SAVE_EVERY, KEYS - typed);
    let text = '';
    for (let i = 0; i < chunk; i++) text += PHRASE[(typed + i) % PHRASE.length];
    await page.keyboard.type(text);
    typed += chunk;
    await save();
    if (typed % VISIT_EVERY === 0) {
      await visitEveryView();
      const now = await memory();
      // A line per stop, so a leak shows as a trend (and a run cut short still says something).
      console.log(`  ${typed.toLocaleString('en')} keys (${((Date.now() - started) / 60_000).toFixed(0)} min): backend ${now.backend.toFixed(1)} MB, browser ${now.browser.toFixed(0)} MB, page heap ${now.heap.toFixed(1)} MB`);
      if (typed === VISIT_EVERY) {
        early = now;
        earlyP95 = await p95();
      }
    }
  }
  const late = await memory();
  const lateP95 = await p95();
  const minutes = ((Date.now() - started) / 60_000).toFixed(0);
  const within = (a, b, goal) => `${(a / b).toFixed(2)}× (goal ≤ ${goal}×: ${a / b <= goal ? 'met' : 'NOT met'})`;
  console.log(`a long sitting: ${KEYS.toLocaleString('en')} keys in a 1 MB chapter, a save every ${SAVE_EVERY}, every view every ${VISIT_EVERY.toLocaleString('en')} (${minutes} min)`);
  if (!early) {
    console.log('  too short to compare with the first 10,000 keys');
  } else {
    console.log(`  backend memory at the end: ${late.backend.toFixed(1)} MB PSS against ${early.backend.toFixed(1)} MB after 10,000 keys = ${within(late.backend, early.backend, 1.1)}`);
    console.log(`  browser memory at the end: ${late.browser.toFixed(0)} MB PSS against ${early.browser.toFixed(0)} MB = ${within(late.browser, early.browser, 1.1)}; page heap ${late.heap.toFixed(1)} MB against ${early.heap.toFixed(1)} MB = ${within(late.heap, early.heap, 1.1)}`);
    console.log(`  keystroke p95 at the end: ${lateP95.toFixed(1)} ms against ${earlyP95.toFixed(1)} ms after 10,000 keys = ${within(lateP95, earlyP95, 1.2)}`);
  }
} finally {
  await browser.close();
  await backend.dispose();
}
