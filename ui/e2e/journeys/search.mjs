// Global Search + Replace: Ctrl+Shift+F, replace all over three hits in two files, the open
// chapter reloaded with its notice, Undo restoring both files, and the save question for the
// open chapter with unsaved edits.
import { join } from 'node:path';
import { check, editorText, fileText, journey, openProjectWithChapters, poll, screenshot, seeText, typeInEditor } from '../harness.mjs';

const dialog = (page) => page.getByRole('dialog', { name: 'Global Search + Replace' });

async function openSearch(page, find, replace) {
  await page.keyboard.press('Control+Shift+F');
  await dialog(page).waitFor();
  await page.getByPlaceholder('Find (min 2 characters)…').fill(find);
  if (replace !== undefined) await page.getByPlaceholder('Replace with…').fill(replace);
}

journey('replace all over three hits in two files, the open chapter reloads, Undo restores both', async ({ page, backend }) => {
  const record = await openProjectWithChapters(page, backend, 'Fox Hollow', {
    '01-den.md': '# Den\n\nThe fox slept. A fox woke.\n',
    '02-field.md': '# Field\n\nOnly one fox here.\n',
  });
  const den = join(record.root_path, 'manuscript', '01-den.md');
  const field = join(record.root_path, 'manuscript', '02-field.md');
  await page.locator('.cm-content').waitFor();

  await openSearch(page, 'fox', 'wolf');
  await seeText(page, '3 matches in 2 files · 3 selected');
  await screenshot(page, 'search-results');
  await page.getByRole('button', { name: 'Replace All (3)' }).click();
  await seeText(page, 'Replaced 3 occurrences in 2 files.');
  await fileText(den, (text) => text === '# Den\n\nThe wolf slept. A wolf woke.\n', 'the open chapter replaced');
  await fileText(field, (text) => text === '# Field\n\nOnly one wolf here.\n', 'the other chapter replaced');
  // The list refreshes (no fox left) while the result line and Undo stay.
  await seeText(page, 'No matches found.');
  await seeText(page, 'Replaced 3 occurrences in 2 files.');
  await seeText(page, 'File updated by Global Replace');
  await poll(() => editorText(page), (text) => text.includes('The wolf slept.'), { what: 'the editor to reload' });
  check((await page.getByTestId('save-state').innerText()).trim() === 'Saved', 'the reload is not an unsaved change');

  await page.getByTitle('Restore all touched files from the pre-replace snapshot').click();
  await fileText(den, (text) => text === '# Den\n\nThe fox slept. A fox woke.\n', 'the open chapter restored');
  await fileText(field, (text) => text === '# Field\n\nOnly one fox here.\n', 'the other chapter restored');
  await seeText(page, '3 matches in 2 files · 3 selected');
  await poll(() => editorText(page), (text) => text.includes('The fox slept.'), { what: 'the editor to show the restored text' });

  // Round trip: close, edit, save, visit the other chapter and come back.
  await page.keyboard.press('Escape');
  await poll(() => dialog(page).count(), (n) => n === 0, { what: 'the dialog to close' });
  await typeInEditor(page, '\nA new line.');
  await page.keyboard.press('Control+s');
  await fileText(den, (text) => text.includes('The fox slept.') && text.includes('A new line.'), 'the edit saved over the restored text');
  await page.getByRole('button', { name: 'Field' }).first().click();
  await poll(() => editorText(page), (text) => text.includes('Only one fox here.'));
  await page.getByRole('button', { name: 'Den' }).first().click();
  await poll(() => editorText(page), (text) => text.includes('A new line.'), { what: 'the saved text on return' });
});

journey('the open chapter with unsaved edits asks first: Cancel writes nothing, Save & Continue saves then replaces', async ({ page, backend }) => {
  const record = await openProjectWithChapters(page, backend, 'Inkwell', {
    '01-ink.md': '# Ink\n\nThe quill was dry.\n',
    '02-sand.md': '# Sand\n\nA quill lay in the sand.\n',
  });
  const ink = join(record.root_path, 'manuscript', '01-ink.md');
  const sand = join(record.root_path, 'manuscript', '02-sand.md');
  await page.locator('.cm-content').waitFor();
  await typeInEditor(page, '\nA second quill appeared.');
  await seeText(page, 'Unsaved changes');

  await openSearch(page, 'quill', 'pen');
  // The search reads the files: the typed line is not on disk yet.
  await seeText(page, '2 matches in 2 files · 2 selected');
  // Only the other file: no question.
  await dialog(page).getByRole('button', { name: 'Replace in file' }).nth(1).click();
  await seeText(page, 'Replaced 1 occurrence in 1 file.');
  await fileText(sand, (text) => text.includes('A pen lay'), 'the other file replaced');
  check((await page.getByRole('alertdialog', { name: 'Unsaved changes' }).count()) === 0, 'no question for another file');

  await seeText(page, '1 match in 1 file · 1 selected');
  await page.getByRole('button', { name: 'Replace All (1)' }).click();
  await seeText(page, 'manuscript/01-ink.md has edits that are not saved yet and is in the replace set. Save first, so that the replace keeps them.');
  await screenshot(page, 'search-save-question');
  await page.getByRole('button', { name: 'Cancel' }).click();
  check((await fileText(ink)) === '# Ink\n\nThe quill was dry.\n', 'Cancel wrote nothing');

  await page.getByRole('button', { name: 'Replace All (1)' }).click();
  await page.getByRole('button', { name: 'Save & Continue' }).click();
  await seeText(page, 'Replaced 1 occurrence in 1 file.');
  // The save came first; the replace then changed the hit the author saw, and only that one.
  await fileText(ink, (text) => text === '# Ink\n\nThe pen was dry.\n\nA second quill appeared.', 'saved, then replaced');
  await poll(() => editorText(page), (text) => text.includes('The pen was dry.'), { what: 'the replaced text in the editor' });
  check((await page.getByTestId('save-state').innerText()).trim() === 'Saved', 'no unsaved mark after the reload');
  await seeText(page, '1 match in 1 file · 1 selected');
});

/** Presses Tab (or `key`) until the focused element matches `selector` (and `text`, when given). */
async function tabTo(page, selector, text, key = 'Tab') {
  const focused = () =>
    page.evaluate(
      ([s, t]) => {
        const node = document.activeElement?.closest(s);
        return Boolean(node) && (t === undefined || node.textContent.trim() === t);
      },
      [selector, text],
    );
  const inEditor = () => page.evaluate(() => Boolean(document.activeElement?.closest('.cm-content')));
  for (let presses = 0; presses < 400; presses++) {
    if (await focused()) return;
    // Tab indents in the editor; Escape first lets the next Tab move the focus on.
    if (await inEditor()) await page.keyboard.press('Escape');
    await page.keyboard.press(key);
  }
  const last = await page.evaluate(() => document.activeElement?.outerHTML.slice(0, 200));
  check(false, `Tab never reached ${selector} ${text ?? ''}; the focus is on ${last}`);
}

journey('a draft kept while Outline or Characters is shown is part of the save question; nothing typed is lost', async ({ page, backend }) => {
  const record = await openProjectWithChapters(page, backend, 'Night Walk', {
    '01-den.md': '# Den\n\nThe fox slept.\n',
    '02-field.md': '# Field\n\nOne fox here.\n',
  });
  const den = join(record.root_path, 'manuscript', '01-den.md');
  const field = join(record.root_path, 'manuscript', '02-field.md');
  await page.locator('.cm-content').waitFor();

  const rounds = [
    // The planning screen keeps the navigator; the profiles screen has its own way back.
    { view: 'Outline', typed: 'The fox came back.', find: 'fox', replace: 'wolf', back: ['button', 'Den'] },
    { view: 'Characters', typed: 'A wolf howled.', find: 'wolf', replace: 'hound', back: ['button[title^="Return to the writing"]'] },
  ];
  for (const { view, typed, find, replace, back } of rounds) {
    await tabTo(page, '.cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.type(`\n${typed}`);
    await seeText(page, 'Unsaved changes');
    await tabTo(page, 'button', view);
    await page.keyboard.press('Enter');
    await poll(() => page.locator('.cm-content').count(), (n) => n === 0, { what: `the ${view} view` });

    await page.keyboard.press('Control+Shift+F');
    await dialog(page).waitFor();
    await page.keyboard.type(find);
    await page.keyboard.press('Tab');
    await tabTo(page, 'input[aria-label="Replace with"]');
    await page.keyboard.type(replace);
    await seeText(page, '2 matches in 2 files · 2 selected');
    await tabTo(page, 'button', 'Replace All (2)');
    await page.keyboard.press('Enter');
    await seeText(page, 'manuscript/01-den.md has edits that are not saved yet and is in the replace set. Save first, so that the replace keeps them.');
    await screenshot(page, `search-draft-question-${view}`);
    check((await fileText(den)).includes(typed) === false, 'nothing saved before the answer');
    await tabTo(page, 'button', 'Save & Continue');
    await page.keyboard.press('Enter');
    await seeText(page, 'Replaced 2 occurrences in 2 files.');
    await fileText(den, (text) => text.endsWith(`\n${typed}`) && !text.includes(`The ${find} slept.`), 'the draft saved, then replaced');
    await fileText(field, (text) => text === `# Field\n\nOne ${replace} here.\n`, 'the other chapter replaced');
    await page.keyboard.press('Escape');
    await poll(() => dialog(page).count(), (n) => n === 0, { what: 'the dialog to close' });

    // Back in the chapter: the typed line and the replaced words, nothing unsaved.
    await tabTo(page, back[0], back[1], 'Shift+Tab');
    await page.keyboard.press('Enter');
    await poll(() => editorText(page), (text) => text.includes(typed) && text.includes(`The ${replace} slept.`), {
      what: 'the chapter with the typed line and the replaced word',
    });
    check((await page.getByTestId('save-state').innerText()).trim() === 'Saved', 'nothing left unsaved');
  }
});
