// Writing in a project: new chapter, typing, saving (also a slow save), renaming, deleting.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { answerNextDialog, check, editorText, fileText, journey, noText, poll, screenshot, seeText, sleep, typeInEditor } from '../harness.mjs';

const badge = (page) => page.getByTestId('save-state');

/** Creates a project through the API and opens it from the recent list. */
async function openFreshProject(page, backend, title = 'Night Ferry') {
  const record = await backend.api('POST', '/api/projects/create', { folder_path: '', title, description: '', story_type: 'novel' });
  await page.reload();
  await page.getByTitle(`Open ${title}`).click();
  await page.getByTitle('Switch to a different project').waitFor();
  return record;
}

async function chapterFiles(backend, record) {
  return backend.api('GET', `/api/documents/chapters?folder_path=${encodeURIComponent(record.root_path)}`);
}

/** Adds a chapter through the prompt, accepting the proposal; returns the proposal. */
async function newChapter(page, title) {
  const asked = answerNextDialog(page, (dialog) => dialog.accept(title ?? dialog.defaultValue()));
  await page.getByRole('button', { name: '+ New Chapter' }).click();
  return asked;
}

journey('new chapter, type, Ctrl+S: the file holds the text and the badge says Saved', async ({ page, backend }) => {
  const record = await openFreshProject(page, backend);
  const before = await chapterFiles(backend, record);
  const question = await newChapter(page);
  check(question.message === 'Chapter title:', question.message);
  check(question.defaultValue === `Chapter ${before.length + 1}`, `proposal: ${question.defaultValue}`);
  await page.locator('.cm-content').waitFor();
  const chapters = await chapterFiles(backend, record);
  const created = chapters.find((entry) => entry.title === question.defaultValue);
  check(created, `new chapter listed: ${JSON.stringify(chapters)}`);

  await typeInEditor(page, '\nThe ferry left at midnight.');
  await seeText(page, 'Unsaved changes');
  await page.keyboard.press('Control+s');
  await poll(() => badge(page).innerText(), (text) => text.trim() === 'Saved', { what: 'the Saved badge' });
  const path = join(record.root_path, 'manuscript', created.filename);
  await fileText(path, (text) => text.includes('The ferry left at midnight.'), 'the saved chapter');
  check(await page.getByRole('button', { name: 'Save', exact: true }).isDisabled(), 'Save is disabled when saved');
  await poll(() => page.getByTitle('Word count at last save (refreshes on Save)').innerText(), (t) => /^\d+ words$/.test(t));
  await screenshot(page, 'editor');
});

journey('typing during a slow save stays unsaved', async ({ page, backend }) => {
  const record = await openFreshProject(page, backend, 'Slow Tide');
  await newChapter(page, 'Harbour');
  await page.locator('.cm-content').waitFor();
  let released = false;
  await page.route('**/api/documents/chapter**', async (route) => {
    if (route.request().method() === 'POST') {
      await sleep(1500);
      released = true;
    }
    await route.continue();
  });
  await typeInEditor(page, '\nFirst line.');
  await page.keyboard.press('Control+s');
  await sleep(300);
  await page.keyboard.type(' Typed while saving.');
  await poll(() => released, Boolean, { what: 'the held save' });
  const [entry] = (await chapterFiles(backend, record)).filter((c) => c.title === 'Harbour');
  const saved = await fileText(join(record.root_path, 'manuscript', entry.filename), (text) => text.includes('First line.'));
  check(!saved.includes('Typed while saving.'), 'only the text of the save was written');
  await sleep(300);
  check((await badge(page).innerText()).trim() === 'Unsaved changes', 'still unsaved after the save answered');
  check((await editorText(page)).includes('Typed while saving.'), 'the typing was kept');
  await page.unroute('**/api/documents/chapter**');
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  await poll(() => badge(page).innerText(), (text) => text.trim() === 'Saved', { what: 'Saved after the second save' });
});

journey('rename a chapter by double-click; Escape cancels', async ({ page, backend }) => {
  const record = await openFreshProject(page, backend, 'Quiet Rooms');
  await newChapter(page, 'Arrival');
  const title = page.getByTitle(/ -- double-click to rename$/).filter({ hasText: 'Arrival' });
  await title.dblclick();
  const input = page.getByLabel('Chapter title');
  check((await input.inputValue()) === 'Arrival', 'the input holds the title');
  await input.fill('Departure');
  await input.press('Escape');
  await seeText(page, 'Arrival');
  check((await chapterFiles(backend, record)).some((c) => c.title === 'Arrival'), 'Escape renamed nothing');

  await title.dblclick();
  await page.getByLabel('Chapter title').fill('  The Arrival  ');
  await page.getByLabel('Chapter title').press('Enter');
  await poll(
    async () => (await chapterFiles(backend, record)).map((c) => c.title),
    (titles) => titles.includes('The Arrival'),
    { what: 'the renamed chapter' },
  );
  await seeText(page, 'The Arrival');
});

journey('delete a chapter after the confirmation', async ({ page, backend }) => {
  const record = await openFreshProject(page, backend, 'Thin Ice');
  await newChapter(page, 'Doomed');
  await page.locator('.cm-content').waitFor();
  const [entry] = (await chapterFiles(backend, record)).filter((c) => c.title === 'Doomed');
  const path = join(record.root_path, 'manuscript', entry.filename);
  check(existsSync(path), 'the chapter file exists');

  let asked = answerNextDialog(page, (dialog) => dialog.dismiss());
  await page.getByRole('button', { name: 'Delete Doomed' }).click({ force: true });
  await asked;
  check(existsSync(path), 'Cancel keeps the file');

  asked = answerNextDialog(page, (dialog) => dialog.accept());
  await page.getByRole('button', { name: 'Delete Doomed' }).click({ force: true });
  const question = await asked;
  check(
    question.message ===
      'Delete "Doomed"? This removes the chapter file (and its summary, if any) from disk and cannot be undone.',
    question.message,
  );
  await noText(page, 'Doomed');
  await poll(() => !existsSync(path), Boolean, { what: 'the file to go' });
  const remaining = await chapterFiles(backend, record);
  if (remaining.length === 0) await seeText(page, 'No chapters found.');
  await seeText(page, 'Select a chapter from the left panel to start writing.');
});
