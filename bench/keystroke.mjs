// Keystroke latency in a 1 MB chapter, keydown to frame rendered, beside a bare textarea holding the
// same text in the same browser. Also the same with the workspace's word count and selection in
// play: every key is a real key press through Playwright.
//   node bench/keystroke.mjs build/bin/tessaly-backend
import { resolve } from 'node:path';
import { launchBrowser, newContext, openApp, startBackend } from '../ui/e2e/harness.mjs';
import { bigChapterText, keystrokeRecorder as recorder } from './support.mjs';

const KEYS = 150;
const backendPath = resolve(process.argv[2] ?? 'build/bin/tessaly-backend');

async function typeAndMeasure(page, focus) {
  await page.evaluate(recorder);
  await focus();
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.type(i % 12 === 11 ? ' ' : 'e');
    await page.waitForTimeout(16);
  }
  await page.waitForTimeout(300);
  const latencies = await page.evaluate(() => window.__latencies);
  latencies.sort((a, b) => a - b);
  return latencies[Math.floor(latencies.length * 0.95) - 1];
}

const text = bigChapterText(1 << 20);

const backend = await startBackend({ backendPath });
const browser = await launchBrowser();
try {
  const record = await backend.api('POST', '/api/projects/create', { folder_path: '', title: 'Long', description: '', story_type: 'novel' });
  const chapter = await backend.api('POST', '/api/documents/create-chapter', { folder_path: record.root_path, title: 'Long' });
  await backend.api('POST', '/api/documents/chapter', { folder_path: record.root_path, filename: chapter.filename, content: text });

  const app = await openApp(await newContext(browser), backend);
  await app.getByTitle('Open Long').click();
  await app.locator('.cm-content').waitFor();
  const editor = await typeAndMeasure(app, async () => {
    await app.locator('.cm-content').click();
    await app.keyboard.press('Control+End');
  });

  const bare = await (await newContext(browser)).newPage();
  await bare.setContent('<textarea style="width:100vw;height:100vh"></textarea>');
  await bare.locator('textarea').fill(text);
  const textarea = await typeAndMeasure(bare, async () => {
    await bare.locator('textarea').click();
    await bare.keyboard.press('Control+End');
  });
  console.log(
    `keystroke in a 1 MB chapter, keydown to frame rendered, p95: ${editor.toFixed(1)} ms against a bare textarea ${textarea.toFixed(1)} ms = ${(editor / textarea).toFixed(2)}× (goal ≤ 1.2×)`,
  );
} finally {
  await browser.close();
  await backend.stop?.();
}
