// Journeys written once against the drive layer (../drive.mjs): the Chromium harness runs them
// (journeys/shared.mjs) and so does the real window (window/run.mjs). Each takes { drive, api }:
// `api(method, path, body)` talks to the backend behind the page.
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { check, fileText, poll, prose } from '../harness.mjs';

/** Creates a project with `chapters` ([title, text] pairs) and opens it from the home screen. */
async function openProject(drive, api, title, chapters = []) {
  const record = await api('POST', '/api/projects/create', { folder_path: '', title, description: '', story_type: 'novel' });
  const folder = { folder_path: record.root_path };
  const files = [];
  for (const [chapterTitle, text] of chapters) {
    const chapter = await api('POST', '/api/documents/create-chapter', { ...folder, title: chapterTitle });
    await api('POST', '/api/documents/chapter', { ...folder, filename: chapter.filename, content: text });
    files.push(join(record.root_path, 'manuscript', chapter.filename));
  }
  await drive.reload();
  await drive.click({ title: `Open ${title}` });
  await drive.waitFor({ title: 'Switch to a different project' });
  // The first chapter opens on its own: a view chosen before it has opened is left for the chapter.
  if (files.length) await drive.waitText('Saved');
  return { record, files };
}

const editorText = (drive) =>
  drive.evaluate(() => {
    const node = document.querySelector('.cm-content');
    const view = node?.cmView?.view;
    return view ? view.state.doc.toString() : (node?.innerText ?? '');
  });

const saveState = (drive) => drive.evaluate(() => document.querySelector('[data-testid="save-state"]')?.innerText.trim() ?? '');

const focusInside = (drive, selector) => drive.evaluate((wanted) => Boolean(document.activeElement?.closest(wanted)), selector);

export const sharedJourneys = [
  [
    'the writing loop: new chapter, type, Ctrl+S, the file holds it; another document and back shows it',
    async ({ drive, api }) => {
      const { record } = await openProject(drive, api, 'Night Ferry');
      await drive.clickAndAnswer({ button: '+ New Chapter' }, 'Night Crossing');
      const chapters = () => api('GET', `/api/documents/chapters?folder_path=${encodeURIComponent(record.root_path)}`);
      const [created] = await poll(chapters, (list) => list.length === 1 && list[0].title === 'Night Crossing', { what: 'the new chapter' });
      await drive.click({ css: '.cm-content' });
      await drive.press('Control+End');
      const typed = '\nThe ferry left at midnight — “on time”.';
      await drive.type(typed);
      await drive.waitText('Unsaved changes');
      await drive.press('Control+s');
      await poll(() => saveState(drive), (text) => text === 'Saved', { what: 'the Saved badge' });
      const path = join(record.root_path, 'manuscript', created.filename);
      await fileText(path, (text) => text.endsWith(typed), 'the saved chapter');
      const shown = await editorText(drive);

      await drive.click({ title: 'Rules for tone, voice, and punctuation' });
      await poll(() => editorText(drive), (text) => text !== '' && !text.includes('ferry'), { what: 'the style guide in the editor' });
      await drive.click({ title: `Open ${created.filename} -- double-click to rename` });
      await poll(() => editorText(drive), (text) => text === shown, { what: `the saved chapter ${JSON.stringify(shown)} back in the editor` });
    },
  ],
  [
    'a dialog takes the focus, Escape closes it and the focus returns to its button',
    async ({ drive, api }) => {
      await openProject(drive, api, 'Keys Only', [['One', 'body\n']]);
      // The opened chapter takes the cursor first.
      await poll(() => focusInside(drive, '.cm-editor'), Boolean, { what: 'the cursor in the editor' });
      const settings = 'Open settings (API key, model selection)';
      // From the keyboard: WebKit leaves the focus where it was when a button is clicked, Chromium
      // moves it to the button; a button reached by Tab and pressed with Enter is the same in both.
      await drive.evaluate((title) => document.querySelector(`[title="${title}"]`).focus(), settings);
      await drive.press('Enter');
      await drive.waitFor({ css: '[role="dialog"]' });
      await poll(() => focusInside(drive, '[role="dialog"]'), Boolean, { what: 'the focus inside the dialog' });
      for (let i = 0; i < 8; i++) await drive.press('Tab');
      check(await focusInside(drive, '[role="dialog"]'), 'Tab stays inside the dialog');
      await drive.press('Escape');
      await poll(() => drive.evaluate(() => document.querySelector('[role="dialog"]') === null), Boolean, { what: 'the dialog to close' });
      const focused = await drive.evaluate(() => document.activeElement?.getAttribute('title') ?? document.activeElement?.className ?? 'nothing');
      check(focused === settings, `the focus is back on the Settings button, not on ${focused}`);
    },
  ],
  [
    'a misspelled word is underlined in the editor',
    async ({ drive, api }) => {
      await openProject(drive, api, 'Spelled Out', [['Lamps', '# Lamps\n\nThe lamps were quiett tonight.\n']]);
      await drive.waitFor({ css: '.cm-content .cm-spelling-error' });
      const marked = await drive.evaluate(() => [...document.querySelectorAll('.cm-content .cm-spelling-error')].map((node) => node.textContent));
      check(JSON.stringify(marked) === '["quiett"]', `only the misspelled word is underlined: ${JSON.stringify(marked)}`);
      // What the engine draws: a style it drops leaves the mark without any underline.
      const underline = await drive.evaluate(() => {
        const style = getComputedStyle(document.querySelector('.cm-spelling-error'));
        return `${style.textDecorationLine} ${style.textDecorationStyle} ${style.textDecorationColor}`;
      });
      check(underline === 'underline wavy rgb(229, 72, 77)', `the mark is drawn as a red wavy underline: ${underline}`);
      await drive.screenshot('spelling-underline');
    },
  ],
  [
    'a profile: edit, save, open again: the file and the editor hold the edit',
    async ({ drive, api }) => {
      const { record } = await openProject(drive, api, 'Tern Point', [['One', 'body\n']]);
      await api('POST', '/api/profiles/create', { folder_path: record.root_path, type: 'character', name: 'Mara Vell', role: 'smuggler' });
      const openMara = async () => {
        await drive.click({ button: 'Characters' });
        await drive.click({ text: 'Mara Vell', within: 'aside, nav, [role="list"]' });
        await drive.waitFor({ css: 'input[data-pb-field="role"]' });
      };
      const role = () => drive.evaluate(() => document.querySelector('input[data-pb-field="role"]').value);
      await openMara();
      await poll(role, (value) => value === 'smuggler', { what: 'the role as saved' });
      await drive.click({ css: 'input[data-pb-field="role"]' });
      await drive.press('End');
      await drive.type(' & harbour pilot');
      await drive.waitText('Unsaved');
      await drive.press('Control+s');
      const path = join(record.root_path, 'profiles', 'character', 'mara-vell.md');
      await fileText(path, (text) => text.includes('smuggler & harbour pilot'), 'the saved profile');

      await drive.reload();
      await drive.click({ title: 'Open Tern Point' });
      await drive.waitFor({ title: 'Switch to a different project' });
      await drive.waitText('Saved');
      await openMara();
      await poll(role, (value) => value === 'smuggler & harbour pilot', { what: 'the saved role after opening again' });
    },
  ],
  [
    'export: an EPUB of the manuscript is written to the project',
    async ({ drive, api }) => {
      const { record } = await openProject(drive, api, 'Glass Coast', [['Arrival', '# Arrival\n\nThe tide came in.\n']]);
      await drive.click({ button: 'Export' });
      await drive.click({ button: 'EPUB', within: '[role="dialog"]' });
      await drive.click({ text: 'Full Manuscript', within: '[role="dialog"]' });
      await drive.waitText('Exported 1 chapter to exports/Glass Coast.epub.');
      const epub = await readFile(join(record.root_path, 'exports', 'Glass Coast.epub'));
      check(epub.subarray(0, 2).toString() === 'PK' && epub.length > 1000, `an EPUB (a zip) is written: ${epub.length} bytes`);
    },
  ],
  [
    'reader mode turns spreads with the keys and closes on Escape',
    async ({ drive, api }) => {
      await openProject(drive, api, 'Long Harbour', [
        ['Arrival', `# Arrival\n\n${prose(2500, 1)}\n`],
        ['Bells', `# Bells\n\n${prose(2500, 2)}\n`],
      ]);
      await drive.click({ button: 'Reader Mode' });
      await drive.waitText('Arrival (1 / 2)');
      const pages = () => drive.evaluate(() => document.querySelector('[data-testid="reader-pages"]')?.innerText ?? '');
      const first = await poll(pages, (text) => text.startsWith('1–2 / '), { what: 'the first spread' });
      check(Number(first.split(' / ')[1]) >= 6, `several spreads: ${first}`);
      await drive.screenshot('reader-spread');
      await drive.press('ArrowRight');
      await poll(pages, (text) => text.startsWith('3–4 /'), { what: 'the second spread' });
      await drive.press('PageDown');
      await poll(pages, (text) => text.startsWith('5–6 /'), { what: 'the third spread' });
      await drive.press('ArrowLeft');
      await poll(pages, (text) => text.startsWith('3–4 /'), { what: 'back one spread' });
      await drive.press('Escape');
      await poll(() => drive.evaluate(() => document.querySelector('[data-testid="reader-pages"]') === null), Boolean, { what: 'the reader to close' });
    },
  ],
  [
    'a chapter changed on disk under unsaved edits: the save asks, and Keep mine writes mine',
    async ({ drive, api }) => {
      const { files } = await openProject(drive, api, 'Two Editors', [['Arrival', '# Arrival\n\nThe first line.\n']]);
      const [path] = files;
      await drive.click({ css: '.cm-content' });
      await drive.press('Control+End');
      await drive.type('\nMine, typed in Tessaly.');
      await writeFile(path, '# Arrival\n\nThe first line.\n\nTheirs, from another editor.\n');
      await drive.press('Control+s');
      await drive.waitText('"Arrival" was changed on disk by another program. Your text was not saved.');
      check((await readFile(path, 'utf8')).includes('Theirs'), "the other editor's text is still on disk");
      await drive.click({ button: 'Keep mine', within: '[role="dialog"]' });
      await poll(() => saveState(drive), (text) => text === 'Saved', { what: 'the Saved badge' });
      const text = await fileText(path, (t) => t.includes('Mine, typed in Tessaly.'), 'my text on disk');
      check(!text.includes('Theirs'), 'Keep mine wrote my text over theirs');
    },
  ],
  [
    'settings: a provider key typed and saved is kept, and the field is cleared',
    async ({ drive, api }) => {
      await openProject(drive, api, 'Keyed', [['One', 'body\n']]);
      await drive.click({ button: '⚙ Settings' });
      await drive.click({ button: 'DeepSeek', within: '[role="dialog"]' });
      const field = 'input[aria-label="DeepSeek API key"]';
      await drive.click({ css: field });
      await drive.type('sk-deepseek-window-4321');
      await drive.click({ button: 'Save Settings', within: '[role="dialog"]' });
      await drive.waitText('Settings saved.');
      await poll(() => drive.evaluate((css) => document.querySelector(css)?.value, field), (value) => value === '', { what: 'the typed key cleared' });
      const settings = await api('GET', '/api/settings');
      check(!JSON.stringify(settings).includes('sk-deepseek-window-4321'), 'the key is never sent back whole');
      check(JSON.stringify(settings).includes('4321'), `the saved key is shown masked: ${JSON.stringify(settings).slice(0, 300)}`);
    },
  ],
];
