// Journeys in the real window: the desktop host (build/bin/tessaly) driven through WebKitWebDriver,
// with its real bridge and the real backend it launches. Run by scripts/window-journeys.sh inside
// private process and network namespaces under Xvfb: the host ends every backend of this user and
// its page talks to port 8000, so nothing outside may be touched or answer there.
//   node e2e/window/run.mjs <build dir>
import { writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { windowJourneys } from './journeys.mjs';
import { startDriverServer, WebDriver } from './webdriver.mjs';

const build = resolve(process.argv[2] ?? '../build');
const host = join(build, 'bin', 'tessaly');
const port = 4444; // inside a private network namespace

const server = await startDriverServer(port);
const base = server.base;

let passed = 0;
let failed = 0;
for (const [name, run] of windowJourneys) {
  const started = Date.now();
  const drivers = [];
  const driver = () => {
    const made = new WebDriver(base);
    drivers.push(made);
    return made;
  };
  try {
    await run({ driver, host, build });
    passed++;
    console.log(`  ✓ ${name} (${Date.now() - started} ms)`);
  } catch (error) {
    failed++;
    console.log(`  ✗ ${name} (${Date.now() - started} ms)\n      ${String(error?.stack ?? error).split('\n').slice(0, 6).join('\n      ')}`);
    const live = drivers.find((d) => d.id);
    if (live) {
      const shot = join(tmpdir(), `tessaly-window-failed-${name.replace(/\W+/g, '-')}.png`);
      await live.screenshot().then((png) => writeFile(shot, png)).then(() => console.log(`      screenshot: ${shot}`), () => undefined);
    }
    if (server.log()) console.log(`      driver log:\n${server.log().split('\n').slice(-6).join('\n')}`);
  } finally {
    for (const d of drivers) await d.end();
  }
}
server.stop();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
