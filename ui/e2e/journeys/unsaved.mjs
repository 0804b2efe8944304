// Nothing typed is lost: the journal keeps unsaved text beside the project (never in the chapter),
// a project opened after a crash offers it back byte for byte, and leaving with unsaved changes asks
// Save, Don't Save or Cancel.
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { answerNextDialog, check, editorText, fileText, journey, noText, openProjectWithChapter, poll, savedBadge, seeText, sleep, typeInEditor } from '../harness.mjs';

const original = '# Arrival\n\nThe harbour lights were out.\n';
const typed = '\nShe rowed on — past the “breakwater”, ünder the stars.\tEnd.';

/** The journal's entries of a project. */
const journalEntries = (record) => readdir(join(record.root_path, '.tessaly', 'drafts')).catch(() => []);

journey('a crash loses nothing: the journal offers the unsaved text back byte for byte', async ({ page, backend, context, openApp }) => {
  const { record, path } = await openProjectWithChapter(page, backend, 'Lantern Bay', original);
  await typeInEditor(page, typed);
  const expected = original + typed;
  await sleep(1000);
  check((await readFile(path, 'utf8')) === original, 'the journal never writes the chapter file');
  check((await journalEntries(record)).length === 1, 'one journal entry for the chapter');
  const kept = await backend.api('GET', `/api/drafts?folder_path=${encodeURIComponent(record.root_path)}`);
  check(kept.length === 1 && kept[0].text === expected, `the journal holds every keystroke: ${JSON.stringify(kept)}`);

  // The tab goes without a question, as a crash would take it.
  await page.close({ runBeforeUnload: false });
  const again = await openApp();
  await again.getByTitle('Open Lantern Bay').click();
  const dialog = again.getByRole('dialog', { name: 'Recovered: Arrival' });
  await dialog.getByText(/^Unsaved changes from .+ were recovered\.$/).waitFor();
  await dialog.getByRole('button', { name: 'Compare' }).click();
  await dialog.getByText('Recovered', { exact: true }).waitFor();
  await dialog.getByRole('button', { name: 'Restore' }).click();
  await noText(again, 'Compare');
  await poll(() => editorText(again), (text) => text.includes('ünder the stars.'), { what: 'the restored text' });
  await seeText(again, 'Unsaved changes');
  check((await readFile(path, 'utf8')) === original, 'restoring leaves the file alone until a save');

  await again.keyboard.press('Control+s');
  await savedBadge(again);
  await fileText(path, (text) => text === expected, `the saved chapter to be ${JSON.stringify(expected)}`);
  await poll(() => journalEntries(record), (entries) => entries.length === 0, { what: 'the journal entry cleared by the save' });
  void context;
});

journey('a recovered draft may be discarded, and is not offered again', async ({ page, backend, openApp }) => {
  const { record, path } = await openProjectWithChapter(page, backend, 'Salt Road', original);
  await typeInEditor(page, ' lost words');
  await sleep(1000);
  await page.close({ runBeforeUnload: false });
  const again = await openApp();
  await again.getByTitle('Open Salt Road').click();
  const dialog = again.getByRole('dialog', { name: 'Recovered: Arrival' });
  await dialog.getByRole('button', { name: 'Discard' }).click();
  await noText(again, 'Discard');
  check(!(await editorText(again)).includes('lost words'), 'the file as it was');
  check((await journalEntries(record)).length === 0, 'the journal entry is gone');
  check((await readFile(path, 'utf8')) === original, 'the chapter file is untouched');
});

journey('leaving with unsaved changes asks Save, Don\'t Save or Cancel; a tab close asks too', async ({ page, backend }) => {
  const { record, path } = await openProjectWithChapter(page, backend, 'Quiet Pier', original);
  const mainMenu = () => page.getByRole('button', { name: '← Main Menu' }).click();
  const question = page.getByRole('dialog', { name: 'Unsaved changes' });

  // Cancel, and Escape, stay with the text.
  await typeInEditor(page, ' first');
  await mainMenu();
  await question.getByText('Do you want to save the changes to "Arrival"?').waitFor();
  await question.getByRole('button', { name: 'Cancel', exact: true }).and(question.getByText('Cancel')).click();
  await noText(page, 'Do you want to save the changes to "Arrival"?');
  await mainMenu();
  await question.waitFor();
  await page.keyboard.press('Escape');
  await noText(page, 'Do you want to save the changes to "Arrival"?');
  check((await editorText(page)).includes(' first'), 'the text stays after Cancel');

  // A browser tab close asks the browser's own question.
  const asked = answerNextDialog(page, (dialog) => dialog.dismiss());
  await page.close({ runBeforeUnload: true });
  check((await asked).type === 'beforeunload', 'the tab close asks before leaving');

  // Save writes and leaves.
  await mainMenu();
  await question.getByRole('button', { name: 'Save', exact: true }).click();
  await page.getByTitle('Open Quiet Pier').waitFor();
  await fileText(path, (text) => text === `${original} first`, 'the saved chapter');

  // Don't Save leaves the file as it was and clears the journal.
  await page.getByTitle('Open Quiet Pier').click();
  await page.locator('.cm-content').waitFor();
  await typeInEditor(page, ' dropped');
  await sleep(800);
  await mainMenu();
  await question.getByRole('button', { name: "Don't Save" }).click();
  await page.getByTitle('Open Quiet Pier').waitFor();
  check((await readFile(path, 'utf8')) === `${original} first`, "Don't Save writes nothing");
  await poll(() => journalEntries(record), (entries) => entries.length === 0, { what: 'the journal cleared' });
});

journey('an unsaved profile edit is journalled, offered back after a crash, compared and restored', async ({ page, backend, openApp }) => {
  const record = await backend.api('POST', '/api/projects/create', { folder_path: '', title: 'Tern Point', description: '', story_type: 'novel' });
  const folder = { folder_path: record.root_path };
  await backend.api('POST', '/api/profiles/create', { ...folder, type: 'character', name: 'Mara Vell', role: 'smuggler' });
  const path = join(record.root_path, 'profiles', 'character', 'mara-vell.md');
  const onDisk = await readFile(path, 'utf8');
  await page.reload();
  await page.getByTitle('Open Tern Point').click();
  await page.getByRole('button', { name: 'Characters' }).click();
  await page.getByRole('button', { name: /^Mara Vell/ }).click();
  const role = page.getByRole('textbox', { name: 'Role', exact: true });
  await role.click();
  await page.keyboard.press('End');
  await page.keyboard.type(' & harbour pilot');
  await sleep(1000);
  check((await readFile(path, 'utf8')) === onDisk, 'the journal never writes the profile file');
  check((await journalEntries(record)).length === 1, 'one journal entry for the profile');

  await page.close({ runBeforeUnload: false });
  const again = await openApp();
  await again.getByTitle('Open Tern Point').click();
  const dialog = again.getByRole('dialog', { name: 'Recovered: Mara Vell' });
  await dialog.getByText(/^Unsaved changes from .+ were recovered\.$/).waitFor();
  await dialog.getByRole('button', { name: 'Compare' }).click();
  await dialog.getByText('"role": "smuggler & harbour pilot",').waitFor();
  await dialog.getByText('"role": "smuggler",').waitFor();
  await dialog.getByRole('button', { name: 'Restore' }).click();
  await again.getByRole('heading', { level: 1, name: 'Mara Vell' }).waitFor();
  const restored = again.getByRole('textbox', { name: 'Role', exact: true });
  await poll(() => restored.inputValue(), (value) => value === 'smuggler & harbour pilot', { what: 'the restored role' });
  await seeText(again, 'Unsaved');
  check((await readFile(path, 'utf8')) === onDisk, 'restoring leaves the file alone until a save');

  await again.keyboard.press('Control+s');
  await fileText(path, (text) => text.includes('smuggler & harbour pilot'), 'the saved profile');
  await poll(() => journalEntries(record), (entries) => entries.length === 0, { what: 'the journal entry cleared by the save' });
});

journey('the planning form: the close question counts it, the journal keeps it as the outline it would save', async ({ page, backend, openApp }) => {
  const record = await backend.api('POST', '/api/projects/create', { folder_path: '', title: 'Ash Quay', description: '', story_type: 'novel' });
  const outline = join(record.root_path, 'notes', 'outline.md');
  const onDisk = await readFile(outline, 'utf8');
  await page.reload();
  await page.getByTitle('Open Ash Quay').click();
  await page.getByRole('button', { name: 'Outline' }).click();
  await seeText(page, '90,000 words');
  await page.getByPlaceholder('e.g. 90000').fill('123456');
  await page.getByRole('button', { name: '← Main Menu' }).click();
  const question = page.getByRole('dialog', { name: 'Unsaved changes' });
  await question.getByText('Do you want to save the changes to "Outline"?').waitFor();
  await question.getByRole('button', { name: 'Cancel', exact: true }).and(question.getByText('Cancel')).click();
  await sleep(1000);
  check((await readFile(outline, 'utf8')) === onDisk, 'the journal never writes the outline');

  await page.close({ runBeforeUnload: false });
  const again = await openApp();
  await again.getByTitle('Open Ash Quay').click();
  const dialog = again.getByRole('dialog', { name: 'Recovered: Outline' });
  await dialog.getByRole('button', { name: 'Restore' }).click();
  await poll(() => editorText(again), (text) => text.includes('target_word_count: 123456'), { what: 'the recovered outline in the note' });
  await again.keyboard.press('Control+s');
  await fileText(outline, (text) => text === onDisk.replace('target_word_count: 90000', 'target_word_count: 123456'), 'only the target changed');
});
