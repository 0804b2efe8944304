// Keyboard manners: the cursor is in the editor after opening, dialogs hold the focus while open,
// close on Escape and hand the focus back.
import { check, editorText, journey, poll } from '../harness.mjs';

const focusInside = (page, selector) => page.evaluate((s) => Boolean(document.activeElement?.closest(s)), selector);

journey('opening a project puts the cursor in the editor; a dialog keeps the focus and gives it back', async ({ page, backend }) => {
  const record = await backend.api('POST', '/api/projects/create', { folder_path: '', title: 'Keys Only', description: '', story_type: 'novel' });
  const chapter = await backend.api('POST', '/api/documents/create-chapter', { folder_path: record.root_path, title: 'One' });
  await backend.api('POST', '/api/documents/chapter', { folder_path: record.root_path, filename: chapter.filename, content: 'body' });
  await page.reload();
  await page.getByTitle('Open Keys Only').click();
  await page.locator('.cm-content').waitFor();
  await poll(() => focusInside(page, '.cm-editor'), Boolean, { what: 'the cursor in the editor' });
  await page.keyboard.type('Typed at once. ');
  await poll(() => editorText(page), (text) => text.startsWith('Typed at once. body'), { what: 'typing without a click' });

  const settingsButton = page.getByTitle('Open settings (API key, model selection)');
  await settingsButton.click();
  const dialog = page.getByRole('dialog', { name: 'Settings' });
  await dialog.waitFor();
  await poll(() => focusInside(page, '[role="dialog"]'), Boolean, { what: 'the focus inside the dialog' });
  for (let i = 0; i < 60; i++) await page.keyboard.press(i % 7 === 6 ? 'Shift+Tab' : 'Tab');
  check(await focusInside(page, '[role="dialog"]'), 'Tab stays inside the dialog');
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
  check(await settingsButton.evaluate((node) => node === document.activeElement), 'the focus is back on the Settings button');
});
