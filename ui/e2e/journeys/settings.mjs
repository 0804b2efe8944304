// Settings and project settings: keys shown only as masks, the OpenRouter test against the fake
// provider, the model picker's filters, favourites and default model, the project settings guide,
// and a template apply that reloads the open outline note.
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { answerNextDialog, check, editorText, fileText, journey, noText, poll, screenshot, seeText, startFakeProvider, typeInEditor } from '../harness.mjs';

async function openFreshProject(page, backend, title) {
  const record = await backend.api('POST', '/api/projects/create', { folder_path: '', title, description: '', story_type: 'novel' });
  await page.reload();
  await page.getByTitle(`Open ${title}`).click();
  await page.getByTitle('Switch to a different project').waitFor();
  return record;
}

const dialog = (page, name) => page.getByRole('dialog', { name });

async function openSettings(page) {
  await page.getByRole('button', { name: '⚙ Settings' }).click();
  await seeText(page, 'API & Model Selection');
  return dialog(page, 'Settings');
}

/** The "(N shown)" count of All Models. */
const shownCount = (settings) =>
  settings.getByRole('group', { name: 'All Models' }).locator('span').first().innerText();

journey('settings: masked keys, OpenRouter test against the fake, filters, favourites and default model', async ({ page, backend, backendPath }) => {
  const fake = await startFakeProvider(backendPath);
  try {
    await openFreshProject(page, backend, 'Paper Lanterns');
    let settings = await openSettings(page);

    // Point OpenRouter at the fake and store a direct provider key.
    await settings.getByRole('button', { name: 'OpenRouter', exact: true }).click();
    await settings.getByLabel('OpenRouter address').fill(fake.baseUrl);
    await settings.getByRole('button', { name: 'DeepSeek', exact: true }).click();
    await settings.getByLabel('DeepSeek API key', { exact: true }).fill('sk-deepseek-e2e-secret-4321');
    await settings.getByRole('button', { name: 'Save Settings' }).click();
    await seeText(page, 'Settings saved.');
    check((await settings.getByLabel('DeepSeek API key', { exact: true }).inputValue()) === '', 'the typed provider key is cleared');

    // A typed OpenRouter key is saved by the test, which proves it against the fake.
    await settings.getByLabel('OpenRouter API Key', { exact: true }).fill('sk-or-v1-e2e-secret-7788');
    await settings.getByRole('button', { name: 'Test', exact: true }).click();
    await seeText(page, 'Connected. 4 models available.');
    const keyChecks = (await fake.received()).filter((r) => r.path.endsWith('/key'));
    check(keyChecks.some((r) => r.authorization === 'Bearer sk-or-v1-e2e-secret-7788'), `key check: ${JSON.stringify(keyChecks)}`);

    // A local provider needs no key: its test saves the address first, then lists the fake's models.
    await settings.getByRole('button', { name: 'LM Studio', exact: true }).click();
    await settings.getByLabel('LM Studio address').fill(fake.baseUrl);
    await settings.getByRole('button', { name: 'Test LM Studio' }).click();
    await seeText(page, 'Connected. 4 models.');
    await settings.getByRole('button', { name: 'All', exact: true }).click();

    // The model list: standard tier and text only hide the image model.
    await poll(() => shownCount(settings), (t) => t === '(3 shown)', { what: 'three visible models' });
    await settings.getByRole('switch', { name: 'Text-Only Models' }).click();
    await poll(() => shownCount(settings), (t) => t === '(4 shown)', { what: 'four with text-only off' });
    await settings.getByLabel('Model Cost Tier').focus();
    await page.keyboard.press('Home');
    await poll(() => shownCount(settings), (t) => t === '(1 shown)', { what: 'one free model' });
    await page.keyboard.press('End');
    await settings.getByLabel(/^Mature/).check();
    // Premium, any output: mature mode hides the moderated OpenAI model and the Google one.
    await poll(() => shownCount(settings), (t) => t === '(2 shown)', { what: 'mature mode hides moderated models' });
    await settings.getByLabel(/^General/).check();

    const all = settings.getByRole('group', { name: 'All Models' });
    await all.getByRole('button', { name: 'Add to favorites: DeepSeek V3' }).click();
    await all.getByTitle('Select Fake Echo (free)').click();
    await settings.getByRole('button', { name: 'Save Settings' }).click();
    await seeText(page, 'Settings saved.');
    await screenshot(page, 'settings');

    // After a reload nothing typed comes back: only masks.
    await page.reload();
    await page.getByTitle('Open Paper Lanterns').click();
    settings = await openSettings(page);
    await seeText(page, '••••••••7788');
    check(
      (await settings.getByLabel('DeepSeek API key', { exact: true }).getAttribute('placeholder')) === 'Current: ••••••••4321 -- enter new to replace',
      'the provider key shows as its mask',
    );
    check((await settings.getByLabel('OpenRouter API Key', { exact: true }).inputValue()) === '', 'the OpenRouter field is empty');
    const html = await page.content();
    check(!html.includes('e2e-secret'), 'no key in the page');
    const stored = await readFile(join(backend.home, '.config', 'tessaly', 'settings.json'), 'utf8');
    check(!stored.includes('e2e-secret'), 'no key in settings.json');

    const favourites = settings.getByRole('group', { name: '★ My Favorites' });
    await favourites.getByTitle('Select DeepSeek V3').waitFor();
    await poll(() => settings.getByRole('group', { name: 'All Models' }).getByTitle('Select Fake Echo (free)').getAttribute('aria-pressed'), (v) => v === 'true', {
      what: 'the default model selected after reload',
    });
    const record = await backend.api('GET', '/api/settings');
    check(record.default_model === 'fake/echo-free' && record.starred_models.join() === 'deepseek/deepseek-chat', JSON.stringify(record));

    // "Remove key" deletes the stored OpenRouter key after the confirmation.
    const asked = answerNextDialog(page, (d) => d.accept());
    await settings.getByRole('button', { name: 'Remove key' }).first().click();
    check((await asked).message.startsWith('Remove the stored API key for OpenRouter?'), 'asked first');
    await noText(page, '••••••••7788');
    check((await backend.api('GET', '/api/settings')).openrouter_api_key_set === false, 'the OpenRouter key is gone');
  } finally {
    await fake.stop();
  }
});

journey('project settings: save, the guide follows unsaved choices, template apply reloads the outline', async ({ page, backend }) => {
  const record = await openFreshProject(page, backend, 'Hollow Tide');
  const outlinePath = join(record.root_path, 'notes', 'outline.md');

  // The navigator's "Outline" opens the planning form; its "Raw view" is the note in the editor.
  await page.getByRole('button', { name: 'Outline', exact: true }).click();
  await page.getByRole('button', { name: 'Raw view' }).click();
  await page.locator('.cm-content').waitFor();
  await typeInEditor(page, '\nOLD DRAFT LINE');

  await page.getByTitle('Project settings').click();
  const settings = dialog(page, 'Project Settings');
  const save = settings.getByRole('button', { name: 'Save', exact: true });
  await poll(() => save.isEnabled(), Boolean, { what: 'the stored settings to load' });
  await settings.getByLabel('Genre').fill('gothic mystery');
  await settings.getByLabel('Tone').fill('brooding');

  await settings.getByRole('button', { name: /Model Choosing Guide/ }).click();
  await seeText(page, 'At the Standard tier:');
  await seeText(page, 'This is a balanced setup. Good quality AI feedback at a reasonable cost.');
  await settings.getByLabel('Model Quality Floor').selectOption('free');
  await seeText(page, 'At the Free Only tier:');
  await settings.getByLabel(/^Explicit/).check();
  await seeText(page, 'Showing only unmoderated models (explicit mode).');
  await poll(() => settings.getByText(/^Consider raising your tier floor to Budget\./).count(), (n) => n === 1, { what: 'the explicit/free recommendation' });
  await screenshot(page, 'project-settings');
  await save.click();
  await poll(() => settings.count(), (n) => n === 0, { what: 'the dialog to close after saving' });

  const stored = await backend.api('GET', `/api/projects/settings?root_path=${encodeURIComponent(record.root_path)}`);
  check(stored.genre === 'gothic mystery' && stored.tone === 'brooding' && stored.cost_tier === 'free', JSON.stringify(stored));

  // Apply the other template over the open, edited outline note.
  await page.getByTitle('Project settings').click();
  await poll(() => settings.getByLabel('Genre').inputValue(), (v) => v === 'gothic mystery', { what: 'the saved genre' });
  check(await settings.getByRole('button', { name: 'Apply Template' }).isDisabled(), 'Apply waits for a different template');
  await settings.getByLabel(/^Short Story/).check();
  await seeText(page, 'Applying will replace the current outline.md. This cannot be undone.');
  await settings.getByRole('button', { name: 'Apply Template' }).click();
  await poll(() => settings.count(), (n) => n === 0, { what: 'the dialog to close after applying' });

  await fileText(outlinePath, (text) => text.includes('Seven-Point Structure'), 'the short story scaffold');
  // The outline held unsaved edits: they are never dropped without the author's word, and the
  // question names what changed the file.
  await seeText(page, '"Outline" was changed on disk by the outline template you applied. Your unsaved edits are still here.');
  await page.getByRole('dialog', { name: 'Changed on disk' }).getByRole('button', { name: 'Reload from disk' }).click();
  await poll(() => editorText(page), (text) => text.includes('Seven-Point Structure') && !text.includes('OLD DRAFT LINE'), {
    what: 'the editor to show the new outline',
  });
  const written = page.waitForResponse((r) => r.url().includes('/api/documents/note') && r.request().method() === 'POST');
  await page.keyboard.press('Control+s');
  await written;
  const after = await readFile(outlinePath, 'utf8');
  check(!after.includes('OLD DRAFT LINE'), 'Ctrl+S did not write the old outline back');
});
