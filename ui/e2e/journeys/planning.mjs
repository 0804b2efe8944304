// The planning form over notes/outline.md: edit, save, the raw view and back, a reload; the
// question before leaving unsaved edits; nothing saved after a failed load.
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { answerNextDialog, check, editorText, fileText, journey, poll, screenshot, seeText, sleep, typeInEditor } from '../harness.mjs';

async function openProject(page, backend, title) {
  const record = await backend.api('POST', '/api/projects/create', { folder_path: '', title, description: '', story_type: 'novel' });
  await page.reload();
  await page.getByTitle(`Open ${title}`).click();
  await page.getByTitle('Switch to a different project').waitFor();
  return { record, outline: join(record.root_path, 'notes', 'outline.md') };
}

const openOutline = (page) => page.getByRole('button', { name: 'Outline' }).click();
const targetInput = (page) => page.getByPlaceholder('e.g. 90000');
const state = (page) => page.getByTestId('planning-state').innerText();

journey('edit the planning form, save, the raw view and back, reload: the outline holds every edit', async ({ page, backend }) => {
  const { outline } = await openProject(page, backend, 'Salt Harbour');
  const scaffold = await readFile(outline, 'utf8');
  await openOutline(page);
  await seeText(page, '90,000 words');
  await targetInput(page).fill('120000');
  await seeText(page, '120,000 words');
  const characters = page.getByRole('textbox', { name: 'Characters' });
  await characters.fill('Kael');
  await characters.press('Enter');
  await characters.fill('Vire,');
  await characters.press(',');
  const premise = page.getByRole('textbox', { name: 'Premise' });
  await premise.fill('When the tide fails, Mara must find the ship before the harbour starves.');
  check((await state(page)) === 'Unsaved changes', 'the form is unsaved');
  await screenshot(page, 'planning-form');
  await page.keyboard.press('Control+s');
  await poll(() => state(page), (text) => text === 'Saved', { what: 'Saved after Ctrl+S' });

  const saved = await fileText(outline, (text) => text.includes('target_word_count: 120000'));
  check(saved.includes('expected_characters:\n  - Kael\n  - Vire\n'), `names saved:\n${saved.slice(0, 300)}`);
  check(saved.includes('## Premise\n\nWhen the tide fails'), 'the section text saved');
  const untouched = (text) => text.slice(text.indexOf('## Theme'));
  check(untouched(saved) === untouched(scaffold), 'the sections after Premise kept every byte');

  // Raw view: the note editor shows the file as saved; an edit there comes back to the form.
  await page.getByRole('button', { name: 'Raw view' }).click();
  await poll(() => editorText(page), (text) => text.includes('target_word_count: 120000'), { what: 'the raw note' });
  await typeInEditor(page, '\n## Epilogue\n\nThe ship comes home.\n');
  await page.keyboard.press('Control+s');
  await fileText(outline, (text) => text.includes('## Epilogue'), 'the raw edit saved');
  await openOutline(page);
  await page.getByRole('button', { name: /Epilogue/ }).waitFor();
  check((await page.getByRole('textbox', { name: 'Epilogue' }).inputValue()) === 'The ship comes home.', 'the form shows the raw edit');

  // Another view and back, then a reload of the whole page.
  await page.getByRole('button', { name: 'Style Guide' }).click();
  await seeText(page, 'Style Guide');
  await openOutline(page);
  check((await targetInput(page).inputValue()) === '120000', 'the target after coming back');
  await page.reload();
  await page.getByTitle('Open Salt Harbour').click();
  await openOutline(page);
  await seeText(page, '120,000 words');
  await seeText(page, 'Vire');
  check((await premise.inputValue()).startsWith('When the tide fails'), 'the section after a reload');
});

journey('leaving the form with unsaved edits asks first; Cancel keeps them, OK drops them', async ({ page, backend }) => {
  const { outline } = await openProject(page, backend, 'Low Water');
  const before = await readFile(outline, 'utf8');
  await openOutline(page);
  await targetInput(page).fill('5000');

  let asked = answerNextDialog(page, (dialog) => dialog.dismiss());
  await page.getByTitle('Back to editor').click();
  const question = await asked;
  check(question.type === 'confirm', `a confirm, not ${question.type}`);
  check(question.message === 'You have unsaved changes to the outline. Leave the planning form and discard them?', question.message);
  check((await targetInput(page).inputValue()) === '5000', 'Cancel keeps the edit on screen');

  asked = answerNextDialog(page, (dialog) => dialog.dismiss());
  await page.getByRole('button', { name: 'Raw view' }).click();
  await asked;
  asked = answerNextDialog(page, (dialog) => dialog.dismiss());
  await page.getByRole('button', { name: 'Style Guide' }).click();
  await asked;
  check((await targetInput(page).inputValue()) === '5000', 'still on the form after three Cancels');

  asked = answerNextDialog(page, (dialog) => dialog.accept());
  await page.getByRole('button', { name: 'Style Guide' }).click();
  await asked;
  await page.locator('.cm-content').waitFor();
  await seeText(page, 'Saved');
  check((await readFile(outline, 'utf8')) === before, 'nothing was written');
  await openOutline(page);
  check((await targetInput(page).inputValue()) === '90000', 'the form shows the file again');
});

journey('after a failed load neither Save nor Ctrl+S writes the empty form', async ({ page, backend }) => {
  const { outline } = await openProject(page, backend, 'Broken Header');
  const before = await readFile(outline, 'utf8');
  let posts = 0;
  await page.route('**/api/documents/outline**', (route) => {
    if (route.request().method() === 'GET') return route.fulfill({ status: 500, body: 'down' });
    posts++;
    return route.continue();
  });
  await openOutline(page);
  await seeText(page, 'Error: Failed to load outline.');
  await seeText(page, 'No sections found in outline.md.');
  check(await page.getByRole('button', { name: 'Save', exact: true }).isDisabled(), 'Save is disabled');
  await targetInput(page).fill('1');
  await page.keyboard.press('Control+s');
  await sleep(400);
  check(posts === 0, `no save was sent (${posts})`);
  check((await readFile(outline, 'utf8')) === before, 'the outline is untouched');
});

journey('unsaved raw edits of the outline are not hidden behind the form', async ({ page, backend }) => {
  const { outline } = await openProject(page, backend, 'Two Views');
  await openOutline(page);
  await page.getByRole('button', { name: 'Raw view' }).click();
  await page.locator('.cm-content').waitFor();
  await typeInEditor(page, '\nA raw line.');
  let asked = answerNextDialog(page, (dialog) => dialog.dismiss());
  await openOutline(page);
  check((await asked).message === '"Outline" has unsaved changes. Discard them?', 'asked about the raw edits');
  check((await editorText(page)).includes('A raw line.'), 'Cancel keeps the raw edits on screen');

  await page.keyboard.press('Control+s');
  await fileText(outline, (text) => text.includes('A raw line.'), 'the raw edit saved');
  await openOutline(page);
  await page.getByRole('textbox', { name: 'Open Questions' }).waitFor();
  check((await page.getByRole('textbox', { name: 'Open Questions' }).inputValue()).endsWith('A raw line.'), 'the form shows the saved raw edit');
});
