// Story profiles against the real backend and the fake AI provider: creating a character with
// traits, importing a profile file, find and replace, the AI tools, and unsaved edits that survive
// the discard question.
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { answerNextDialog, check, fileText, journey, poll, screenshot, seeText, startFakeProvider } from '../harness.mjs';

/** A project with one chapter, its AI on the fake provider, opened on the character profiles. */
async function setUp(page, backend, backendPath, title) {
  const fake = await startFakeProvider(backendPath);
  await backend.api('PUT', '/api/settings', {
    providers: [{ id: 'ollama', label: 'Fake', base_url: fake.baseUrl, models: ['fake-model'] }],
    default_model: 'ollama/fake-model',
  });
  const record = await backend.api('POST', '/api/projects/create', { folder_path: '', title, description: '', story_type: 'novel' });
  const folder = { folder_path: record.root_path };
  const chapter = await backend.api('POST', '/api/documents/create-chapter', { ...folder, title: 'Arrival' });
  await backend.api('POST', '/api/documents/chapter', { ...folder, filename: chapter.filename, content: '# Arrival\n\nKael reaches the gate.\n' });
  await openCharacters(page, title);
  return { record, fake, folder };
}

/** Reloads the page and opens the project's character profiles. */
async function openCharacters(page, title) {
  await page.reload();
  await page.getByTitle(`Open ${title}`).click();
  await page.locator('.cm-content').waitFor();
  await page.getByRole('button', { name: 'Characters' }).click();
  await seeText(page, 'Select a profile from the left panel, or create a new one.');
}

const profileFile = (record, filename) => join(record.root_path, 'profiles', 'character', filename);

async function createCharacter(page, name, role = '') {
  await page.getByTitle('Create a new character profile').click();
  await page.getByPlaceholder('e.g. Elara Voss').fill(name);
  if (role) await page.getByPlaceholder('e.g. protagonist, mentor, antagonist').fill(role);
  await page.getByRole('button', { name: 'Create', exact: true }).click();
  await page.getByRole('heading', { level: 1, name }).waitFor();
}

/** Adds a trait to a section and fills it in. */
async function addTrait(page, sectionHeading, trait, description, importance) {
  const section = page.getByRole('region', { name: sectionHeading, exact: true });
  await section.getByRole('button', { name: 'Add Trait' }).click();
  const block = section.locator('[data-trait-id]').last();
  await block.getByLabel('Importance', { exact: true }).selectOption(importance);
  await block.getByLabel('Trait name').fill(trait);
  await block.getByLabel('Trait description').fill(description);
}

journey('profiles: create a character, add three traits at different levels, save, reload, see them', async ({ page, backend, backendPath }) => {
  const { record, fake } = await setUp(page, backend, backendPath, 'Ember Road');
  try {
    await createCharacter(page, 'Kael Ardent', 'protagonist');
    await seeText(page, 'Saved');
    await addTrait(page, 'Physical Traits', 'Height', 'Tall and broad-shouldered\nwith close-cropped silver hair.', 'core');
    await addTrait(page, 'Personality Traits', 'Patient', 'Waits out any storm.', 'present');
    await addTrait(page, 'Hidden and Foreshadowing Traits', 'Heir', 'Is the prophesied Ember King.', 'hidden');
    await seeText(page, 'Unsaved');
    await seeText(page, '5 words (writer-only)');
    await screenshot(page, 'profiles-three-traits');
    await page.keyboard.press('Control+s');
    await seeText(page, 'Saved');
    const file = await fileText(profileFile(record, 'kael-ardent.md'), (text) => text.includes('- Heir [hidden]:'));
    check(file.includes('- Height [core]: Tall and broad-shouldered\n  with close-cropped silver hair.\n'), file);
    check(file.includes('- Patient [present]: Waits out any storm.'), file);

    await openCharacters(page, 'Ember Road');
    await page.getByRole('button', { name: /^Kael Ardent/ }).click();
    await page.getByRole('heading', { level: 1, name: 'Kael Ardent' }).waitFor();
    const traits = await page.getByLabel('Trait name').evaluateAll((inputs) => inputs.map((i) => i.value));
    check(JSON.stringify(traits) === '["Height","Patient","Heir"]', `traits after reload: ${traits}`);
    const levels = await page.getByLabel('Importance', { exact: true }).evaluateAll((selects) => selects.map((s) => s.value));
    check(JSON.stringify(levels) === '["core","present","hidden"]', `levels after reload: ${levels}`);

    // A round trip through the writing view: edit, save, away, back, edit, save, check the file.
    await page.getByLabel('Role').fill('reluctant protagonist');
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await seeText(page, 'Saved');
    await page.getByRole('button', { name: 'Back to Writing' }).click();
    await page.locator('.cm-content').waitFor();
    await page.getByRole('button', { name: 'Characters' }).click();
    await page.getByRole('button', { name: /^Kael Ardent/ }).click();
    check((await page.getByLabel('Role').inputValue()) === 'reluctant protagonist', 'the saved role is shown after the trip');
    await page.getByLabel('Tags').pressSequentially('strategist, guarded');
    check((await page.getByLabel('Tags').inputValue()) === 'strategist, guarded', 'the tags field keeps the typed text');
    await page.keyboard.press('Control+s');
    await seeText(page, 'Saved');
    const after = await fileText(profileFile(record, 'kael-ardent.md'), (text) => text.includes('tags: ["strategist", "guarded"]'));
    check(after.includes('role: "reluctant protagonist"') && after.includes('- Heir [hidden]: Is the prophesied Ember King.'), after);
  } finally {
    await fake.stop();
  }
});
