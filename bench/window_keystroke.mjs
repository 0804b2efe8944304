// Keystroke latency in the engine authors run: keydown to frame rendered in a 1 MB chapter in the
// desktop host's window, beside a bare WebKitGTK text area (bench_bare_webview) holding the same
// text. Both are driven by WebKitWebDriver with real key events, 150 keys 16 ms apart. Runs in the
// window sandbox (scripts/bench.sh does this):
//   scripts/window-sandbox.sh build node bench/window_keystroke.mjs build
import { join, resolve } from 'node:path';
import { apiOf, backendUp } from '../ui/e2e/window/hostSession.mjs';
import { Keys, startDriverServer, WebDriver } from '../ui/e2e/window/webdriver.mjs';
import { bigChapterText, keystrokeRecorder, percentile } from './support.mjs';

const KEYS = 150;
const build = resolve(process.argv[2] ?? 'build');
const scratch = process.env.TESSALY_SANDBOX_TMP ?? '/tmp';

/** Types into the focused text and returns the keydown-to-frame times. */
async function typeAndMeasure(driver) {
  await driver.script(`(${keystrokeRecorder.toString()})();`);
  const actions = [];
  for (let i = 0; i < KEYS; i++) {
    const key = i % 12 === 11 ? ' ' : 'e';
    actions.push({ type: 'keyDown', value: key }, { type: 'keyUp', value: key }, { type: 'pause', duration: 16 });
  }
  await driver.session('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  await new Promise((done) => setTimeout(done, 500));
  return driver.script('return window.__latencies;');
}

const text = bigChapterText(1 << 20);
const server = await startDriverServer(4445);
const figures = {};
try {
  const host = await new WebDriver(server.base).start(join(build, 'bin', 'tessaly'));
  try {
    await backendUp();
    const api = await apiOf(host);
    const record = await api('POST', '/api/projects/create', { folder_path: '', title: 'Long', description: '', story_type: 'novel' });
    const chapter = await api('POST', '/api/documents/create-chapter', { folder_path: record.root_path, title: 'Long' });
    await api('POST', '/api/documents/chapter', { folder_path: record.root_path, filename: chapter.filename, content: text });
    await host.session('POST', '/refresh', {});
    await host.click('[title="Open Long"]');
    await host.click('.cm-content');
    await host.ctrl(Keys.End);
    figures.host = await typeAndMeasure(host);
  } finally {
    await host.end();
  }

  const bare = await new WebDriver(server.base).start(join(build, 'bin', 'reference', 'bench_bare_webview'), [join(scratch, 'bare-drawn.txt')]);
  try {
    await bare.script('document.querySelector("textarea").value = arguments[0];', text);
    await bare.click('textarea');
    await bare.ctrl(Keys.End);
    figures.bare = await typeAndMeasure(bare);
  } finally {
    await bare.end();
  }
} finally {
  server.stop();
}

const p95 = (samples) => percentile(samples, 95);
const [host, bare] = [p95(figures.host), p95(figures.bare)];
console.log(
  `keystroke in a 1 MB chapter in the window, keydown to frame rendered, p95: ${host.toFixed(1)} ms against a bare WebKitGTK text area ${bare.toFixed(1)} ms = ${(host / bare).toFixed(2)}× (goal ≤ 1.2×; ${figures.host.length} and ${figures.bare.length} keys timed)`,
);
