// Safe beside other editors: a file changed on disk while it is open is never overwritten unasked,
// and every save keeps the version it replaces, which History can compare and restore.
import { writeFile } from 'node:fs/promises';
import { check, editorText, fileText, journey, openProjectWithChapter, poll, savedBadge, seeText, typeInEditor } from '../harness.mjs';

const saved = savedBadge;

const conflict = (page) => page.getByRole('dialog', { name: 'Changed on disk' });

journey('a chapter changed on disk under unsaved edits: save asks, Compare shows both, Keep mine saves mine', async ({ page, backend }) => {
  const { path } = await openProjectWithChapter(page, backend, 'Two Editors', '# Arrival\n\nThe first line.');
  await typeInEditor(page, '\n\nMine, typed in Tessaly.');
  await writeFile(path, '# Arrival\n\nThe first line.\n\nTheirs, from another editor.');
  await page.keyboard.press('Control+s');
  await conflict(page).waitFor();
  await conflict(page).getByText('"Arrival" was changed on disk by another program. Your text was not saved.').waitFor();
  check((await fileText(path)).includes('Theirs, from another editor.'), 'the other editor\'s text is still on disk');
  check((await editorText(page)).includes('Mine, typed in Tessaly.'), 'my text stays in the editor');

  await conflict(page).getByRole('button', { name: 'Compare' }).click();
  await conflict(page).getByText('On disk', { exact: true }).waitFor();
  await conflict(page).getByText('Theirs, from another editor.').first().waitFor();
  await conflict(page).getByText('Mine, typed in Tessaly.').first().waitFor();

  await conflict(page).getByRole('button', { name: 'Keep mine' }).click();
  await conflict(page).waitFor({ state: 'detached' });
  await saved(page);
  const text = await fileText(path, (t) => t.includes('Mine, typed in Tessaly.'), 'my text on disk');
  check(!text.includes('Theirs'), 'Keep mine wrote my text over theirs');

  // The new base holds: the next save goes through without a question.
  await typeInEditor(page, '\n\nAnd one more.');
  await page.keyboard.press('Control+s');
  await saved(page);
  await fileText(path, (t) => t.includes('And one more.'), 'the next save');
  check((await conflict(page).count()) === 0, 'no question after Keep mine');
});

journey('a chapter changed on disk without unsaved edits reloads quietly with a notice', async ({ page, backend }) => {
  const { path } = await openProjectWithChapter(page, backend, 'Quiet Reload', '# Arrival\n\nBefore.');
  await saved(page);
  await writeFile(path, '# Arrival\n\nAfter, written elsewhere.');
  await seeText(page, '"Arrival" changed on disk and was reloaded.');
  await poll(() => editorText(page), (text) => text.includes('After, written elsewhere.'), { what: 'the reloaded text' });
  await saved(page);

  // Editing the reloaded text and saving writes on top of the new version, no question asked.
  await typeInEditor(page, '\n\nThen mine.');
  await page.keyboard.press('Control+s');
  await saved(page);
  await fileText(path, (t) => t.includes('After, written elsewhere.') && t.includes('Then mine.'), 'both on disk');
});

journey('History compares an older version, restores it, and undoes the restore', async ({ page, backend }) => {
  const { path } = await openProjectWithChapter(page, backend, 'Old Drafts', '# Arrival\n\nDraft one.');
  await typeInEditor(page, '\n\nDraft two.');
  await page.keyboard.press('Control+s');
  await saved(page);
  await fileText(path, (t) => t.includes('Draft two.'));

  await page.getByRole('button', { name: 'History' }).click();
  const panel = page.getByRole('complementary', { name: 'History' });
  const versions = panel.getByTitle('Compare this version with your text');
  await poll(() => versions.count(), (n) => n >= 1, { what: 'a kept version' });
  await versions.first().click();
  const opened = page.getByRole('dialog', { name: /^Version of / });
  await opened.getByText('This version', { exact: true }).waitFor();
  await opened.getByRole('button', { name: 'Restore this version' }).click();
  await opened.waitFor({ state: 'detached' });

  await poll(() => editorText(page), (text) => !text.includes('Draft two.') && text.includes('Draft one.'), { what: 'the restored text' });
  await saved(page);
  await fileText(path, (t) => t.includes('Draft one.') && !t.includes('Draft two.'), 'the restored version on disk');

  // The restore kept the text it replaced: the newest version undoes it.
  await poll(() => versions.count(), (n) => n >= 2, { what: 'the version the restore replaced' });
  await versions.first().click();
  await opened.getByText('Draft two.').first().waitFor();
  await opened.getByRole('button', { name: 'Restore this version' }).click();
  await opened.waitFor({ state: 'detached' });
  await fileText(path, (t) => t.includes('Draft two.'), 'the restore undone on disk');
  await poll(() => editorText(page), (text) => text.includes('Draft two.'), { what: 'the editor after the undo' });

  // And the round trip goes on: type, save, the file holds it.
  await typeInEditor(page, '\n\nDraft three.');
  await page.keyboard.press('Control+s');
  await saved(page);
  await fileText(path, (t) => t.includes('Draft two.') && t.includes('Draft three.'), 'the next save');
});

journey('project settings show how much the version history holds', async ({ page, backend }) => {
  await openProjectWithChapter(page, backend, 'History Size', '# Arrival\n\nOne.');
  await typeInEditor(page, '\n\nTwo.');
  await page.keyboard.press('Control+s');
  await saved(page);
  await page.getByTitle('Project settings').click();
  await poll(() => page.getByTestId('history-usage').innerText(), (text) => /^3 earlier versions kept, .* of 256\.0 MB\.$/.test(text), {
    what: 'the history usage line',
  });
});
