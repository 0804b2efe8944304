// The open document's one text of record: whatever view the author visits and returns from, the
// editor shows what was last loaded or saved, and the next save writes what the author sees.
import { join } from 'node:path';
import { answerNextDialog, check, editorText, fileText, journey, openProjectWithChapter, poll, savedBadge, seeText, sleep, typeInEditor } from '../harness.mjs';

const saved = savedBadge;

async function openChapterSummary(page, chapter) {
  await page.getByRole('button', { name: 'Expand chapter' }).first().click();
  await page.getByTitle('AI-generated continuity brief for this chapter').click();
  await page.getByTitle('Back to the chapter editor').waitFor();
}

journey('save, open the chapter summary, Back, type, save: the file holds everything', async ({ page, backend }) => {
  const { chapter, path } = await openProjectWithChapter(page, backend, 'Round Trip', '# Arrival\n\nFirst.');
  await typeInEditor(page, '\n\nSecond, saved.');
  await page.keyboard.press('Control+s');
  await saved(page);
  await openChapterSummary(page, chapter);
  await page.getByTitle('Back to the chapter editor').click();
  await page.locator('.cm-content').waitFor();
  check((await editorText(page)).includes('Second, saved.'), 'the editor shows the saved text after Back');
  await saved(page);
  await typeInEditor(page, '\n\nThird, after the trip.');
  await page.keyboard.press('Control+s');
  await fileText(path, (text) => text.includes('Second, saved.') && text.includes('Third, after the trip.'), 'both paragraphs on disk');
});

journey('unsaved edits survive a trip to the chapter summary and are saved from the editor', async ({ page, backend }) => {
  const { chapter, path } = await openProjectWithChapter(page, backend, 'Draft Keeper', '# Arrival\n\nFirst.');
  await typeInEditor(page, '\n\nNot saved yet.');
  await seeText(page, 'Unsaved changes');
  await openChapterSummary(page, chapter);
  await page.getByTitle('Back to the chapter editor').click();
  await page.locator('.cm-content').waitFor();
  check((await editorText(page)).includes('Not saved yet.'), 'the unsaved text came back');
  await seeText(page, 'Unsaved changes');
  await page.keyboard.press('Control+S'); // as with Caps Lock on
  await saved(page);
  await fileText(path, (text) => text.includes('Not saved yet.'), 'the draft on disk');
});

journey('a template equal to the loaded outline replaces unsaved edits, and Ctrl+S keeps the template', async ({ page, backend }) => {
  const { record } = await openProjectWithChapter(page, backend, 'Same Template', '# Arrival\n\nText.');
  await page.getByTitle('Story structure, targets, and plot beats').click();
  await page.getByRole('button', { name: 'Raw view' }).click();
  await page.locator('.cm-content').waitFor();
  const outlinePath = join(record.root_path, 'notes', 'outline.md');
  await page.getByTitle('Apply a different outline template (overwrites current outline)').click();
  await page.getByRole('button', { name: 'Apply Template' }).click();
  await saved(page);
  const template = await fileText(outlinePath);
  await typeInEditor(page, '\n\nMY EDITS');
  await page.getByTitle('Apply a different outline template (overwrites current outline)').click();
  await page.getByRole('button', { name: 'Apply Template' }).click();
  await saved(page);
  await poll(() => editorText(page), (text) => !text.includes('MY EDITS'), { what: 'the edits to leave the editor' });
  await page.keyboard.press('Control+s');
  await sleep(300);
  check((await fileText(outlinePath)) === template, 'the file holds the template, not the edits');
});

journey('clicking the shown note again keeps edits; another document asks first', async ({ page, backend }) => {
  await openProjectWithChapter(page, backend, 'Asking First', '# Arrival\n\nText.');
  const styleGuide = page.getByTitle('Rules for tone, voice, and punctuation');
  await styleGuide.click();
  await page.locator('.cm-content').waitFor();
  await typeInEditor(page, '\n\nNEW RULE');
  await styleGuide.click();
  await sleep(300);
  check((await editorText(page)).includes('NEW RULE'), 'a second click on the shown note keeps the edits');

  const declined = answerNextDialog(page, (dialog) => dialog.dismiss());
  await page.getByTitle(/^Open .* -- double-click to rename$/).first().click();
  check((await declined).message === '"Style Guide" has unsaved changes. Discard them?', (await declined).message);
  check((await editorText(page)).includes('NEW RULE'), 'declining keeps the note and its edits');

  const accepted = answerNextDialog(page, (dialog) => dialog.accept());
  await page.getByTitle(/^Open .* -- double-click to rename$/).first().click();
  await accepted;
  await poll(() => editorText(page), (text) => text.startsWith('# Arrival'), { what: 'the chapter' });
  await saved(page);
});

journey("every view and back, then save: the file holds the author's text", async ({ page, backend }) => {
  const { chapter, path } = await openProjectWithChapter(page, backend, 'Grand Tour', '# Arrival\n\nStart.');
  await typeInEditor(page, '\n\nBefore the tour.');
  await page.keyboard.press('Control+s');
  await saved(page);
  const openChapter = page.getByTitle(`Open ${chapter.filename} -- double-click to rename`);
  // Each stop: the navigator entry that leads there (skipped while the screen is not built) and the
  // way back to the chapter.
  const byTitle = (title) => () => page.getByTitle(title).click();
  const stops = [
    ['chapter summary', 'AI-generated continuity brief for this chapter', () => openChapterSummary(page, chapter), byTitle('Back to the chapter editor')],
    ['style guide', 'Rules for tone, voice, and punctuation', null, () => openChapter.click()],
    ['outline', 'Story structure, targets, and plot beats', null, () => openChapter.click()],
    ['pipeline', 'Autonomous Tessaly pipeline (bible to finalize)', null, () => openChapter.click()],
    ['characters', 'Character profiles and trait blocks', null, byTitle('Return to the writing editor')],
  ];
  for (const [name, entry, go, back] of stops) {
    if (!go && (await page.getByTitle(entry).count()) === 0) continue;
    await (go ?? byTitle(entry))();
    await sleep(200);
    await back();
    await page.locator('.cm-content').waitFor();
    check((await editorText(page)).includes('Before the tour.'), `after the ${name}: the saved text is shown`);
    await typeInEditor(page, ` +${name}`);
    await page.keyboard.press('Control+s');
    await saved(page);
  }
  const onDisk = await fileText(path);
  const shown = await editorText(page);
  // The page's text has its blank lines doubled; compare without them.
  const lines = (text) => text.split('\n').filter(Boolean).join('\n');
  check(lines(onDisk) === lines(shown), `the file holds exactly what the editor shows: ${JSON.stringify(onDisk)} vs ${JSON.stringify(shown)}`);
  check(onDisk.includes('+chapter summary') && onDisk.includes('+style guide') && onDisk.includes('+outline'), onDisk);
});

journey('the home screen waits for a backend that is still starting', async ({ page, backend }) => {
  await backend.api('POST', '/api/projects/create', { folder_path: '', title: 'Late Start', description: '', story_type: 'novel' });
  let refused = 0;
  await page.route('**/api/projects/recent', (route) => (++refused <= 3 ? route.abort('connectionrefused') : route.continue()));
  await page.reload();
  await page.getByTitle('Open Late Start').waitFor();
  check(refused > 3, `asked again after the refusals (${refused})`);
  check((await page.getByText('No recent projects yet.').count()) === 0, 'never said the list was empty');
});
