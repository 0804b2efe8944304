// Writing progress after a writing session, and exports: an EPUB with its success box, a snapshot
// folder, and the exported text following the latest save.
import { existsSync } from 'node:fs';
import { readFile, readdir } from 'node:fs/promises';
import { join } from 'node:path';
import { check, editorText, fileText, journey, poll, screenshot, seeText, typeInEditor } from '../harness.mjs';

const words = (count, from = 0) => Array.from({ length: count }, (_, i) => `word${from + i}`).join(' ');

/** A project with one chapter, created through the API, then opened from the home screen. */
async function openProject(page, backend, title) {
  const record = await backend.api('POST', '/api/projects/create', { folder_path: '', title, description: 'A test book.', story_type: 'novel' });
  const chapter = await backend.api('POST', '/api/documents/create-chapter', { folder_path: record.root_path, title: 'Arrival' });
  await page.reload();
  await page.getByTitle(`Open ${title}`).click();
  await page.locator('.cm-content').waitFor();
  return { record, chapter };
}

const progressBar = (page) => page.getByTitle('Click to expand the project completion breakdown');

journey('the progress panel after writing 300 words, and after another view and back', async ({ page, backend }) => {
  const { record, chapter } = await openProject(page, backend, 'Long Tide');
  await seeText(page, '1 / 90,000 words'); // "# Arrival": the heading's mark is not a word
  await typeInEditor(page, '\n\n');
  await page.keyboard.insertText(words(300));
  await page.keyboard.press('Control+s');
  await fileText(join(record.root_path, 'manuscript', chapter.filename), (text) => text.includes('word299'));

  await progressBar(page).click();
  const today = page.getByTestId('progress-today');
  await poll(() => today.innerText(), (text) => text.includes('300 / 1,250 words'), { what: "today's words" });
  check((await today.innerText()).includes('1 / 2 tasks'), await today.innerText());
  await seeText(page, `manuscript/${chapter.filename} (save)`);
  await seeText(page, 'Today (novice)');
  await seeText(page, '301 / 90,000 words');
  const cells = page.getByTestId('progress-week').locator('span');
  check((await cells.count()) === 7, 'seven days');
  check((await cells.nth(6).getAttribute('class')).includes('border-brand'), 'today is the last cell');
  await screenshot(page, 'progress-panel');

  // Another view and back, more words, the panel opened again: the numbers follow the file.
  await page.getByRole('button', { name: 'Style Guide' }).click();
  await seeText(page, 'Style Guide');
  await page.getByTitle(`Open ${chapter.filename} -- double-click to rename`).click();
  await poll(() => editorText(page), (text) => text.includes('word299'), { what: 'the chapter as saved' });
  await typeInEditor(page, ` ${words(50, 300)}`);
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  await fileText(join(record.root_path, 'manuscript', chapter.filename), (text) => text.includes('word349'));
  await page.getByRole('button', { name: 'Close' }).click();
  await progressBar(page).click();
  await poll(() => today.innerText(), (text) => text.includes('350 / 1,250 words'), { what: 'words after the second save' });
  check(existsSync(join(record.root_path, '.tessaly', 'progress.json')), 'the ledger is in .tessaly/');
});

journey('export an EPUB: the success box names the file, which follows the latest save', async ({ page, backend }) => {
  const { record } = await openProject(page, backend, 'Glass Coast');
  await typeInEditor(page, '\n\nThe *glass* coast glittered.\n\n---\n\nMorning came.');
  await page.keyboard.press('Control+s');
  await seeText(page, 'Saved');

  await page.getByRole('button', { name: 'Export' }).click();
  const dialog = page.getByRole('dialog', { name: 'Export Manuscript' });
  await dialog.getByText('All 1 chapters').waitFor();
  await dialog.getByRole('button', { name: 'EPUB' }).click();
  await dialog.getByText('EPUB export is prose-only -- extras are not included.').waitFor();
  await dialog.getByRole('button', { name: /^Full Manuscript/ }).click();
  const outcome = dialog.getByRole('status');
  await outcome.waitFor();
  const path = join(record.root_path, 'exports', 'Glass Coast.epub');
  check((await outcome.innerText()).includes('Exported 1 chapter to exports/Glass Coast.epub.'), await outcome.innerText());
  check((await outcome.innerText()).includes(path), 'the box shows where the file went');
  await screenshot(page, 'export-dialog');
  const epub = await readFile(path);
  check(epub.subarray(30, 38).toString() === 'mimetype', 'an EPUB container starting with its mimetype');
  check(epub.length > 1000, 'the e-book has content');

  // A snapshot from the same dialog, then Markdown after another edit: the export follows the file.
  await dialog.getByRole('button', { name: /^Snapshot/ }).click();
  await poll(() => outcome.innerText(), (text) => text.startsWith('Snapshot saved: 1 chapter and project.json'), { what: 'the snapshot' });
  const folders = (await readdir(join(record.root_path, 'exports'))).filter((name) => name.startsWith('snapshot-'));
  check(folders.length === 1, `one snapshot folder: ${folders}`);
  check(existsSync(join(record.root_path, 'exports', folders[0], 'project.json')), 'the snapshot holds project.json');
  await dialog.getByRole('button', { name: 'Close' }).click();

  await typeInEditor(page, '\n\nEvening fell.');
  await page.keyboard.press('Control+s');
  await seeText(page, 'Saved');
  await page.getByRole('button', { name: 'Export' }).click();
  await dialog.getByText('All 1 chapters').waitFor();
  await dialog.getByRole('button', { name: /^Full Manuscript/ }).click();
  await dialog.getByRole('status').waitFor();
  const markdown = await fileText(join(record.root_path, 'exports', 'Glass Coast.md'));
  check(markdown.startsWith('# Glass Coast\n\nA test book.\n\n# Arrival'), markdown.slice(0, 80));
  check(markdown.includes('The *glass* coast glittered.') && markdown.includes('Evening fell.'), 'the latest text is exported');
});

journey('each format from the dialog: a manuscript DOCX, an A5 PDF and an EPUB under the author\'s name', async ({ page, backend }) => {
  await backend.api('PUT', '/api/settings', { author_name: 'Ada Quill', author_contact: 'ada@example.com' });
  const { record } = await openProject(page, backend, 'Salt Roads');
  await typeInEditor(page, '\n\n"Wait," she said. *Now.*\n\n---\n\nΚαλημέρα.');
  await page.keyboard.press('Control+s');
  await seeText(page, 'Saved');

  await page.getByRole('button', { name: 'Export' }).click();
  const dialog = page.getByRole('dialog', { name: 'Export Manuscript' });
  await dialog.getByText('All 1 chapters').waitFor();
  const exportAs = async (format, expectedName) => {
    await dialog.getByRole('button', { name: /^Full Manuscript/ }).click();
    await poll(() => dialog.getByRole('status').innerText(), (text) => text.includes(`exports/${expectedName}`), { what: format });
    return readFile(join(record.root_path, 'exports', expectedName));
  };

  await dialog.getByRole('button', { name: 'DOCX' }).click();
  await dialog.getByLabel('Style', { exact: true }).selectOption('manuscript');
  const docx = await exportAs('docx', 'Salt Roads.docx');
  check(docx.subarray(0, 2).toString() === 'PK' && docx.includes('word/header1.xml'), 'a Word document with its running header');

  await dialog.getByRole('button', { name: 'PDF' }).click();
  check((await dialog.getByLabel('Style', { exact: true }).count()) === 0, 'the Word style goes with DOCX only');
  await dialog.getByLabel('Page size').selectOption('a5');
  const pdf = await exportAs('pdf', 'Salt Roads.pdf');
  check(pdf.subarray(0, 5).toString() === '%PDF-' && pdf.includes('Ada Quill'), 'a PDF naming its author');
  await screenshot(page, 'export-dialog-pdf');

  await dialog.getByRole('button', { name: 'EPUB' }).click();
  const epub = await exportAs('epub', 'Salt Roads.epub');
  check(epub.subarray(30, 38).toString() === 'mimetype', 'an EPUB container');
});
