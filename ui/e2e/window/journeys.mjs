// The journeys that matter most in the engine authors run: those shared with Chromium
// (../shared/journeys.mjs: the writing loop, dialogs, spelling), and the window's own: nothing
// typed is lost when the window and its backend are killed, and closing with unsaved changes asks.
import { readdir, readFile, readlink } from 'node:fs/promises';
import { join } from 'node:path';
import { webdriverDrive } from '../drive.mjs';
import { check, poll, sleep } from '../harness.mjs';
import { sharedJourneys } from '../shared/journeys.mjs';
import { apiOf, backendUp } from './hostSession.mjs';
import { Keys } from './webdriver.mjs';

/** Every process of these programs (the namespaces hold only what the journeys started). */
async function pidsOf(paths) {
  const pids = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const exe = await readlink(`/proc/${entry}/exe`).catch(() => null);
    if (exe && paths.includes(exe)) pids.push(Number(entry));
  }
  return pids;
}

const journalTexts = async (root) => {
  const folder = join(root, '.tessaly', 'drafts');
  const names = await readdir(folder).catch(() => []);
  return Promise.all(names.map(async (name) => JSON.parse(await readFile(join(folder, name), 'utf8')).text));
};

async function openFromHome(driver, title) {
  await driver.session('POST', '/refresh', {});
  await driver.click(`[title="Open ${title}"]`);
  await driver.find('.cm-content');
}

async function typeAtEnd(driver, text) {
  await driver.click('.cm-content');
  await driver.ctrl(Keys.End);
  await driver.type(text);
}

const original = '# Harbour\n\nThe lamps were lit.\n';

/** A shared journey in a fresh host window. */
const inWindow = ([name, run]) => [
  name,
  async ({ driver, host }) => {
    const window = await driver().start(host);
    await backendUp();
    await run({ drive: webdriverDrive(window), api: await apiOf(window) });
  },
];

export const windowJourneys = [
  ...sharedJourneys.map(inWindow),
  [
    'a killed window and backend lose nothing typed up to a second before the kill',
    async ({ driver, host, build }) => {
      const first = await driver().start(host);
      await backendUp();
      const api = await apiOf(first);
      const record = await api('POST', '/api/projects/create', { folder_path: '', title: 'Crash Harbour', description: '', story_type: 'novel' });
      const folder = { folder_path: record.root_path };
      const chapter = await api('POST', '/api/documents/create-chapter', { ...folder, title: 'Harbour' });
      await api('POST', '/api/documents/chapter', { ...folder, filename: chapter.filename, content: original });
      const path = join(record.root_path, 'manuscript', chapter.filename);

      await openFromHome(first, 'Crash Harbour');
      const typed = '\nShe rowed out past the breakwater, under the stars.';
      await typeAtEnd(first, typed);
      await sleep(1000);
      const killed = await pidsOf([host, join(build, 'bin', 'tessaly-backend')]);
      check(killed.length >= 2, `the host and its backend run: ${killed}`);
      for (const pid of killed) process.kill(pid, 'SIGKILL');
      await first.end();

      check((await readFile(path, 'utf8')) === original, 'the journal never writes the chapter file');
      const kept = await journalTexts(record.root_path);
      check(kept.length === 1 && kept[0] === original + typed, `the journal holds every keystroke: ${JSON.stringify(kept)}`);

      const second = await driver().start(host);
      await backendUp();
      await openFromHome(second, 'Crash Harbour');
      await second.seeText('were recovered');
      await second.clickButton('Restore', '[role="dialog"]');
      await second.seeText('Unsaved changes');
      // The journal takes the restored text within a second; a save before that leaves the old entry,
      // which holds what the file then holds and is offered no more.
      await sleep(1000);
      await second.ctrl('s');
      await poll(() => readFile(path, 'utf8'), (text) => text === original + typed, { what: 'the restored text saved byte for byte' });
      await poll(() => journalTexts(record.root_path), (texts) => texts.length === 0, { what: 'the journal cleared by the save' });
    },
  ],
  [
    'closing the window with unsaved changes asks; Cancel stays, Don\'t Save closes and writes nothing',
    async ({ driver, host }) => {
      const window = await driver().start(host);
      await backendUp();
      const api = await apiOf(window);
      const record = await api('POST', '/api/projects/create', { folder_path: '', title: 'Close Pier', description: '', story_type: 'novel' });
      const folder = { folder_path: record.root_path };
      const chapter = await api('POST', '/api/documents/create-chapter', { ...folder, title: 'Harbour' });
      await api('POST', '/api/documents/chapter', { ...folder, filename: chapter.filename, content: original });
      const path = join(record.root_path, 'manuscript', chapter.filename);

      await openFromHome(window, 'Close Pier');
      await typeAtEnd(window, ' more');
      await sleep(500);
      await window.ctrl('q');
      await window.seeText('Do you want to save the changes to "Harbour"?');
      await window.clickButton('Cancel', '[role="dialog"]');
      await sleep(500);
      const still = await window.script('return document.body.innerText;');
      check(!still.includes('Do you want to save'), 'Cancel closes the question and keeps the window');

      await window.ctrl('q');
      await window.seeText('Do you want to save the changes to "Harbour"?');
      await window.clickButton("Don't Save", '[role="dialog"]');
      const hosts = () => pidsOf([host]);
      await poll(hosts, (pids) => pids.length === 0, { timeout: 10_000, what: 'the window to close' });
      check((await readFile(path, 'utf8')) === original, "Don't Save writes nothing");
      check((await journalTexts(record.root_path)).length === 0, "Don't Save clears the journal");
    },
  ],
];
