// A thin W3C WebDriver client for WebKitWebDriver: sessions on the desktop host (started with
// --automation), elements found by CSS, clicks, real keyboard input through the actions API, and
// scripts run in the page.
import { spawn } from 'node:child_process';
import { sleep } from '../harness.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecc';

/** Keys of the WebDriver keyboard (a few the journeys press). */
export const Keys = { Control: '\uE009', Shift: '\uE008', Escape: '\uE00C', Home: '\uE011', End: '\uE010', Enter: '\uE007', Tab: '\uE004', Backspace: '\uE003', PageUp: '\uE00E', PageDown: '\uE00F', ArrowLeft: '\uE012', ArrowRight: '\uE014' };

export class WebDriver {
  constructor(base) {
    this.base = base;
    this.id = null;
  }

  async send(method, path, body) {
    const reply = await fetch(`${this.base}${path}`, {
      method,
      headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await reply.json().catch(() => ({}));
    if (!reply.ok) throw new Error(`${method} ${path}: ${reply.status} ${JSON.stringify(json.value ?? json)}`);
    return json.value;
  }

  /** Starts the host `binary` with --automation and drives its window. */
  async start(binary, args = []) {
    const value = await this.send('POST', '/session', {
      // Prompts stay up for the journey to answer (the alert commands), never dismissed unasked.
      capabilities: { alwaysMatch: { unhandledPromptBehavior: 'ignore', 'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] } } },
    });
    this.id = value.sessionId;
    return this;
  }

  /** Ends the session (the host goes with it); quiet when it is gone already. */
  async end() {
    if (!this.id) return;
    await this.send('DELETE', `/session/${this.id}`).catch(() => undefined);
    this.id = null;
  }

  session(method, path, body) {
    return this.send(method, `/session/${this.id}${path}`, body);
  }

  /** Runs `body` (a function body; `arguments` as given) in the page and returns its result. */
  script(body, ...args) {
    return this.session('POST', '/execute/async', {
      script: `const done = arguments[arguments.length - 1]; Promise.resolve((async () => { ${body} })(...arguments)).then(done, (e) => done({ error: String(e) }));`,
      args,
    });
  }

  async find(css, { timeout = 15_000 } = {}) {
    const started = Date.now();
    for (;;) {
      const found = await this.session('POST', '/elements', { using: 'css selector', value: css });
      if (found.length) return found[0][ELEMENT] ?? Object.values(found[0])[0];
      if (Date.now() - started > timeout) throw new Error(`no element ${css} within ${timeout} ms`);
      await sleep(100);
    }
  }

  async click(css) {
    const element = await this.find(css);
    await this.session('POST', `/element/${element}/click`, {});
  }

  /** Waits until the page shows `text` somewhere in its body. */
  async seeText(text, { timeout = 15_000 } = {}) {
    const started = Date.now();
    for (;;) {
      const shown = await this.script('return document.body.innerText;');
      if (typeof shown === 'string' && shown.includes(text)) return;
      if (Date.now() - started > timeout) throw new Error(`"${text}" did not show within ${timeout} ms`);
      await sleep(100);
    }
  }

  /** Clicks the button whose text is exactly `label` (inside `scope`, a CSS selector). */
  async clickButton(label, scope = 'body') {
    const started = Date.now();
    // The page marks the button, so that the click is a real one on that element.
    const mark = `document.querySelectorAll('[data-driver-target]').forEach((b) => b.removeAttribute('data-driver-target'));
      const button = [...document.querySelectorAll(arguments[0] + ' button')].find((b) => b.textContent.trim() === arguments[1]);
      if (!button) return false;
      button.setAttribute('data-driver-target', '');
      return true;`;
    while (!(await this.script(mark, scope, label))) {
      if (Date.now() - started > 15_000) throw new Error(`no button "${label}"`);
      await sleep(100);
    }
    await this.click('[data-driver-target]');
  }

  /** Types through the keyboard into whatever has focus, as the author types. */
  async type(text) {
    const actions = [];
    for (const char of text) {
      const key = char === '\n' ? Keys.Enter : char;
      actions.push({ type: 'keyDown', value: key }, { type: 'keyUp', value: key });
    }
    await this.session('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  /** Presses a key with Control held. */
  async ctrl(key) {
    await this.session('POST', '/actions', {
      actions: [
        {
          type: 'key',
          id: 'keyboard',
          actions: [
            { type: 'keyDown', value: Keys.Control },
            { type: 'keyDown', value: key },
            { type: 'keyUp', value: key },
            { type: 'keyUp', value: Keys.Control },
          ],
        },
      ],
    });
  }

  async screenshot() {
    return Buffer.from(await this.session('GET', '/screenshot'), 'base64');
  }
}

/** Starts WebKitWebDriver on `port`; resolves once it answers. */
export async function startDriverServer(port) {
  const server = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  server.stdout.on('data', (chunk) => (log += chunk));
  server.stderr.on('data', (chunk) => (log += chunk));
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i++) {
    if (await fetch(`${base}/status`).then((r) => r.ok).catch(() => false)) break;
    await sleep(100);
  }
  return { base, log: () => log, stop: () => server.kill('SIGTERM') };
}
