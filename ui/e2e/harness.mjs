// The journey harness: the real backend in a throwaway HOME, Debian's Chromium through
// playwright-core, and small helpers. Journey files register journeys with `journey()`;
// run.mjs runs them.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync } from 'node:fs';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const uiRoot = resolve(fileURLToPath(new URL('..', import.meta.url)));
export const distDir = resolve(uiRoot, '../dist');

/** How long a helper waits for something to show before failing (ms). */
export const WAIT_MS = 10_000;

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// ---------------------------------------------------------------- registry

const registered = [];

/**
 * Registers a journey. `options.env` adds environment variables for its backend;
 * `options.startBackend: false` leaves the backend to the journey.
 */
export function journey(name, optionsOrRun, maybeRun) {
  const [options, run] = typeof optionsOrRun === 'function' ? [{}, optionsOrRun] : [optionsOrRun, maybeRun];
  registered.push({ name, options, run, file: currentFile });
}

let currentFile = '';
/** Imports one journey file, noting which file registered each journey. */
export async function loadJourneyFile(path) {
  currentFile = path;
  await import(new URL(`file://${resolve(path)}`).href);
  currentFile = '';
}

export function registeredJourneys() {
  return [...registered];
}

// ---------------------------------------------------------------- backend

async function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once('error', fail);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

/** An environment without the author's HOME, XDG folders or session bus. */
function isolatedEnv(home, extra) {
  const env = { ...process.env };
  for (const key of Object.keys(env)) {
    if (key.startsWith('XDG_') || key.startsWith('DBUS_') || key.startsWith('TESSALY_')) delete env[key];
  }
  return { ...env, HOME: home, ...extra };
}

/**
 * Starts the backend at `backendPath` on a free port with the built interface, a fresh HOME and a
 * known session token. Returns { port, token, home, url, api(), stop(), restart() }.
 */
export async function startBackend({ backendPath, env = {}, home } = {}) {
  const ownHome = home ?? (await mkdtemp(join(tmpdir(), 'tessaly-e2e-home-')));
  const token = randomBytes(32).toString('hex');
  const port = await freePort();
  let child = null;
  let log = '';

  async function launch() {
    child = spawn(backendPath, ['--port', String(port), '--ui', distDir], {
      env: isolatedEnv(ownHome, { TESSALY_SESSION_TOKEN: token, ...env }),
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    child.stdout.on('data', (chunk) => (log += chunk));
    child.stderr.on('data', (chunk) => (log += chunk));
    const started = Date.now();
    while (Date.now() - started < WAIT_MS) {
      if (child.exitCode !== null) throw new Error(`backend exited (${child.exitCode}):\n${log}`);
      try {
        const reply = await fetch(`http://127.0.0.1:${port}/health`);
        if (reply.ok) return;
      } catch {
        // not listening yet
      }
      await sleep(50);
    }
    throw new Error(`backend did not answer /health within ${WAIT_MS} ms:\n${log}`);
  }

  async function stop() {
    const running = child;
    child = null;
    if (!running || running.exitCode !== null) return;
    const exited = new Promise((done) => running.once('exit', done));
    running.kill('SIGTERM');
    const timer = setTimeout(() => running.kill('SIGKILL'), 5000);
    await exited;
    clearTimeout(timer);
  }

  await launch();
  const backend = {
    port,
    token,
    home: ownHome,
    url: `http://localhost:${port}/?token=${token}`,
    log: () => log,
    /** The running backend's process id (null while it is stopped). */
    pid: () => child?.pid ?? null,
    /** Calls the API as the page would; returns the parsed JSON (throws on a non-2xx reply). */
    async api(method, path, body) {
      const reply = await fetch(`http://localhost:${port}${path}`, {
        method,
        headers: {
          Authorization: `Bearer ${token}`,
          ...(body === undefined ? {} : { 'Content-Type': 'application/json' }),
        },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      const text = await reply.text();
      if (!reply.ok) throw new Error(`${method} ${path}: ${reply.status} ${text}`);
      return text ? JSON.parse(text) : null;
    },
    stop,
    /** Starts the same backend again (same port, HOME and token). */
    restart: launch,
    async dispose() {
      await stop();
      if (!home) await rm(ownHome, { recursive: true, force: true });
    },
  };
  return backend;
}

// ---------------------------------------------------------------- fake AI provider

/**
 * Starts the fake-ai-provider built beside the backend on a free port. Resolves with
 * { baseUrl, script(steps), received(), chats(), stop() }; `received()` lists every request it
 * got, `chats()` only the chat completions.
 */
/** Starts the fake AI provider and makes its "fake-model" the author's default model. */
export async function useFakeAi(backend, backendPath) {
  const fake = await startFakeProvider(backendPath);
  await backend.api('PUT', '/api/settings', {
    providers: [{ id: 'ollama', label: 'Fake', base_url: fake.baseUrl, models: ['fake-model'] }],
    default_model: 'ollama/fake-model',
  });
  return fake;
}

export async function startFakeProvider(backendPath) {
  const path = join(dirname(backendPath), 'fake-ai-provider');
  check(existsSync(path), `no fake provider at ${path} (build the fake-ai-provider target)`);
  const child = spawn(path, ['--port', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const baseUrl = await new Promise((done, fail) => {
    let out = '';
    child.once('exit', (code) => fail(new Error(`fake-ai-provider exited (${code})`)));
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = out.match(/listening on (\S+)/);
      if (match) done(match[1]);
    });
  });
  const root = baseUrl.replace(/\/v1$/, '');
  async function received() {
    const reply = await fetch(`${root}/_control/received`);
    return (await reply.json()).requests;
  }
  return {
    baseUrl,
    async script(steps) {
      await fetch(`${root}/_control/script`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ steps }),
      });
    },
    received,
    async chats() {
      return (await received()).filter((r) => r.path.endsWith('/chat/completions'));
    },
    async stop() {
      if (child.exitCode !== null) return;
      const exited = new Promise((done) => child.once('exit', done));
      child.kill('SIGTERM');
      await exited;
    },
  };
}

// ---------------------------------------------------------------- browser

const launchOptions = {
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: [
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
};

/** Debian's Chromium, headless; one for a whole run. */
export function launchBrowser() {
  return chromium.launch(launchOptions);
}

/** A fresh browser context (its own storage), so nothing leaks between journeys. */
export function newContext(browser) {
  return browser.newContext({ viewport: { width: 1536, height: 864 } });
}

/** Opens the app with the backend's token; resolves once the first screen is drawn. */
export async function openApp(context, backend) {
  const page = context.pages()[0] ?? (await context.newPage());
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  await page.goto(backend.url);
  await page.locator('#root > *').first().waitFor({ timeout: WAIT_MS });
  page.problems = problems;
  return page;
}

// ---------------------------------------------------------------- helpers

export class JourneyFailure extends Error {}

export function check(condition, message) {
  if (!condition) throw new JourneyFailure(message);
}

/** Waits until `read()` returns a value that `accept` takes; returns it. */
export async function poll(read, accept = Boolean, { timeout = WAIT_MS, what = 'condition' } = {}) {
  const started = Date.now();
  let last;
  for (;;) {
    last = await read();
    if (accept(last)) return last;
    if (Date.now() - started > timeout) throw new JourneyFailure(`timed out waiting for ${what}; last value: ${JSON.stringify(last)}`);
    await sleep(50);
  }
}

/** Waits for an element with exactly this text. */
export async function seeText(page, text, { timeout = WAIT_MS } = {}) {
  await page.getByText(text, { exact: true }).first().waitFor({ state: 'visible', timeout });
}

/** Waits until no element shows exactly this text. */
export async function noText(page, text, { timeout = WAIT_MS } = {}) {
  await poll(() => page.getByText(text, { exact: true }).count(), (n) => n === 0, { timeout, what: `"${text}" to go` });
}

/**
 * Answers the next modal confirm or prompt with `handler(dialog)` (accept or dismiss it there);
 * resolves with the dialog's message and proposed text once it has been answered.
 */
export function answerNextDialog(page, handler) {
  return new Promise((done) => {
    page.once('dialog', async (dialog) => {
      const seen = { type: dialog.type(), message: dialog.message(), defaultValue: dialog.defaultValue() };
      await handler(dialog);
      done(seen);
    });
  });
}

/** Waits for a file's text to satisfy `accept`; returns the text. */
export function fileText(path, accept = () => true, what = path) {
  return poll(() => readFile(path, 'utf8').catch(() => null), (text) => text !== null && accept(text), { what });
}

/** Types into the CodeMirror editor at the end of the document. */
export async function typeInEditor(page, text) {
  const content = page.locator('.cm-content').first();
  await content.click();
  await page.keyboard.press('Control+End');
  await page.keyboard.type(text);
}

/** The editor's text, line by line as drawn (innerText would double every empty line). */
export function editorText(page) {
  return page.locator('.cm-content').first().evaluate((node) => {
    const view = node.cmView?.view ?? null;
    if (view) return view.state.doc.toString();
    return [...node.querySelectorAll('.cm-line')].map((line) => line.textContent).join('\n');
  });
}

/** Saves a screenshot for a human to look at. */
export async function screenshot(page, name) {
  const path = join(tmpdir(), `tessaly-${name}.png`);
  await page.screenshot({ path });
  return path;
}

/**
 * Creates a project through the API with the given chapters (file name → text) written to its
 * manuscript folder, then opens it from the home screen's recent list. Returns its record.
 */
export async function openProjectWithChapters(page, backend, title, chapters = {}) {
  const record = await backend.api('POST', '/api/projects/create', { folder_path: '', title, description: '', story_type: 'novel' });
  for (const [filename, text] of Object.entries(chapters)) await writeFile(join(record.root_path, 'manuscript', filename), text);
  await page.reload();
  await page.getByTitle(`Open ${title}`).click();
  await page.getByTitle('Switch to a different project').waitFor();
  return record;
}

/**
 * Creates a project through the API with one chapter (titled `chapterTitle`) holding `text`, opens
 * it from the home screen and waits for the chapter in the editor. Returns the record, the chapter
 * entry and the chapter file's path.
 */
export async function openProjectWithChapter(page, backend, title, text, chapterTitle = 'Arrival') {
  const record = await backend.api('POST', '/api/projects/create', { folder_path: '', title, description: '', story_type: 'novel' });
  const folder = { folder_path: record.root_path };
  const chapter = await backend.api('POST', '/api/documents/create-chapter', { ...folder, title: chapterTitle });
  await backend.api('POST', '/api/documents/chapter', { ...folder, filename: chapter.filename, content: text });
  await page.reload();
  await page.getByTitle(`Open ${title}`).click();
  await page.locator('.cm-content').waitFor();
  return { record, chapter, path: join(record.root_path, 'manuscript', chapter.filename) };
}

/** Waits for the header's save badge to say "Saved". */
export function savedBadge(page) {
  return poll(() => page.getByTestId('save-state').innerText(), (text) => text.trim() === 'Saved', { what: 'the Saved badge' });
}

/** Prose of `words` words from a small vocabulary, in paragraphs of 120 words. */
export function prose(words, seed = 1) {
  const vocabulary = ['the', 'lantern', 'river', 'quietly', 'crossed', 'over', 'stone', 'and', 'a', 'storm', 'gathered', 'beyond', 'hills', 'where', 'no', 'one', 'had', 'ever', 'returned', 'night', 'fell'];
  let state = seed;
  const out = [];
  for (let i = 1; i <= words; i++) {
    state = (state * 1103515245 + 12345) % 2147483648;
    out.push(vocabulary[state % vocabulary.length] + (i % 120 === 0 ? '.\n\n' : ''));
  }
  return out.join(' ');
}
