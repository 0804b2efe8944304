// Story profiles against the real backend and the fake AI provider: creating a character with
// traits, importing a profile file, find and replace, the AI tools, and unsaved edits that survive
// the discard question.
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { answerNextDialog, check, fileText, journey, poll, screenshot, seeText, useFakeAi } from '../harness.mjs';

/** A project with one chapter, its AI on the fake provider, opened on the character profiles. */
async function setUp(page, backend, backendPath, title) {
  const fake = await useFakeAi(backend, backendPath);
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

/** The text field with exactly this accessible name. */
const box = (page, name) => page.getByRole('textbox', { name, exact: true });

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
  await box(block, 'Trait name').fill(trait);
  await box(block, 'Trait description').fill(description);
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
    const traits = await box(page, 'Trait name').evaluateAll((inputs) => inputs.map((i) => i.value));
    check(JSON.stringify(traits) === '["Height","Patient","Heir"]', `traits after reload: ${traits}`);
    const levels = await page.getByLabel('Importance', { exact: true }).evaluateAll((selects) => selects.map((s) => s.value));
    check(JSON.stringify(levels) === '["core","present","hidden"]', `levels after reload: ${levels}`);

    // A round trip through the writing view: edit, save, away, back, edit, save, check the file.
    await box(page, 'Role').fill('reluctant protagonist');
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await seeText(page, 'Saved');
    await page.getByRole('button', { name: 'Back to Writing' }).click();
    await page.locator('.cm-content').waitFor();
    await page.getByRole('button', { name: 'Characters' }).click();
    await page.getByRole('button', { name: /^Kael Ardent/ }).click();
    check((await box(page, 'Role').inputValue()) === 'reluctant protagonist', 'the saved role is shown after the trip');
    await box(page, 'Tags (comma-separated)').pressSequentially('strategist, guarded');
    check((await box(page, 'Tags (comma-separated)').inputValue()) === 'strategist, guarded', 'the tags field keeps the typed text');
    await page.keyboard.press('Control+s');
    await seeText(page, 'Saved');
    const after = await fileText(profileFile(record, 'kael-ardent.md'), (text) => text.includes('tags: ["strategist", "guarded"]'));
    check(after.includes('role: "reluctant protagonist"') && after.includes('- Heir [hidden]: Is the prophesied Ember King.'), after);
  } finally {
    await fake.stop();
  }
});

journey('profiles: import a character profile file from another folder', async ({ page, backend, backendPath }) => {
  const { record, fake } = await setUp(page, backend, backendPath, 'Salt Roads');
  try {
    const source = join(backend.home, 'Elsewhere', 'sera.md');
    await mkdir(join(backend.home, 'Elsewhere'), { recursive: true });
    const text =
      '---\nname: Sera Vell\nrole: mentor\n---\n\n## Personality Traits\n\n- Patient [core]: Waits out any storm.\n\n# Full AI Summary\n\nSera keeps the maps.\n';
    await writeFile(source, text);

    // In a browser the host's file dialog is a prompt for the path.
    const asked = answerNextDialog(page, (dialog) => dialog.accept(source));
    await page.getByRole('button', { name: 'Import', exact: true }).click();
    check((await asked).message.startsWith('Select a character profile to import'), 'asked for the file');
    await page.getByRole('heading', { level: 1, name: 'Sera Vell' }).waitFor();
    check((await box(page, 'Trait name').inputValue()) === 'Patient', 'the trait came along');
    check((await box(page, 'Full AI Summary').inputValue()) === 'Sera keeps the maps.', 'the full summary came along');
    await seeText(page, 'Saved');
    const copy = await readFile(profileFile(record, 'sera-vell.md'), 'utf8');
    check(copy.includes('- Patient [core]: Waits out any storm.'), copy);
    check((await readFile(source, 'utf8')) === text, 'the original is untouched');

    // A file that is not a profile is refused with the reason.
    const notes = join(backend.home, 'Elsewhere', 'notes.md');
    await writeFile(notes, '# Ideas\n\nNot a profile.\n');
    const again = answerNextDialog(page, (dialog) => dialog.accept(notes));
    await page.getByRole('button', { name: 'Import', exact: true }).click();
    await again;
    await poll(() => page.getByRole('alert').first().innerText().catch(() => ''), (t) => t.includes('is not a Tessaly profile'), { what: 'the refusal' });
    check((await page.getByRole('list', { name: 'Characters list' }).getByRole('listitem').count()) === 1, 'nothing else was added');
  } finally {
    await fake.stop();
  }
});

journey('profiles: find and replace across the name, a trait and the full summary', async ({ page, backend, backendPath }) => {
  const { record, fake } = await setUp(page, backend, backendPath, 'Ashenmere');
  try {
    await createCharacter(page, 'Kael');
    await addTrait(page, 'Voice Notes', 'Orders', 'Kael speaks in short orders.', 'present');
    await box(page, 'Full AI Summary').fill('Kael leads from the front.');
    await page.keyboard.press('Control+f');
    const find = page.getByRole('search', { name: 'Find and replace' });
    await find.getByLabel('Find', { exact: true }).fill('kael');
    await seeText(page, '3 matches');
    // Real focus: the keys go wherever the page leaves it, as an author's would.
    await page.keyboard.press('Enter');
    await seeText(page, '1 of 3');
    await page.keyboard.press('Enter');
    await seeText(page, '2 of 3');
    // The match is revealed on the next frame, after the counter has updated: selected in its
    // field, while the keys stay in the find box.
    await poll(
      () =>
        page.evaluate(() => {
          const el = document.querySelector('[data-pb-find-match]');
          return {
            field: el?.getAttribute('data-pb-field'),
            text: el?.value?.slice(el.selectionStart, el.selectionEnd),
            focus: document.activeElement?.getAttribute('aria-label'),
          };
        }),
      (shown) => shown.field?.endsWith(':description') && shown.text === 'Kael' && shown.focus === 'Find',
      { what: 'the second match revealed' },
    );
    // More Enters walk on; none types into the author's field.
    await page.keyboard.press('Enter');
    await seeText(page, '3 of 3');
    await page.keyboard.press('Enter');
    await seeText(page, '1 of 3');
    check((await box(page, 'Trait description').inputValue()) === 'Kael speaks in short orders.', 'the trait untouched by Enter');
    check((await box(page, 'Name').inputValue()) === 'Kael', 'the name untouched by Enter');
    await find.getByRole('checkbox', { name: 'Match case' }).check();
    await seeText(page, 'No matches');
    await find.getByRole('checkbox', { name: 'Match case' }).uncheck();

    await find.getByLabel('Replace with').fill('Kael Ardent');
    await find.getByRole('button', { name: 'Replace All' }).click();
    await seeText(page, '3 matches');  // the full name holds the find text again, not replaced twice
    check((await box(page, 'Name').inputValue()) === 'Kael Ardent', 'the name');
    check((await box(page, 'Trait description').inputValue()) === 'Kael Ardent speaks in short orders.', 'the trait');
    check((await box(page, 'Full AI Summary').inputValue()) === 'Kael Ardent leads from the front.', 'the full summary');
    await screenshot(page, 'profiles-find-replace');
    await seeText(page, 'Unsaved');
    await page.keyboard.press('Control+s');
    await seeText(page, 'Saved');
    // The new name moves the profile to a file of its own name.
    const file = await fileText(profileFile(record, 'kael-ardent.md'), (text) => text.includes('name: "Kael Ardent"'));
    check(file.includes('- Orders [present]: Kael Ardent speaks in short orders.') && file.includes('Kael Ardent leads from the front.'), file);
    await find.getByLabel('Find', { exact: true }).press('Escape');
    check((await page.getByRole('search').count()) === 0, 'Escape closes the bar');
  } finally {
    await fake.stop();
  }
});

journey('profiles: generate a section summary and a full summary', async ({ page, backend, backendPath }) => {
  const { fake } = await setUp(page, backend, backendPath, 'Ember Cycle');
  try {
    await createCharacter(page, 'Kael');
    await addTrait(page, 'Personality Traits', 'Patient', 'Waits out any storm.', 'core');
    await addTrait(page, 'Personality Traits', 'Heir', 'SECRET: is the Ember King.', 'hidden');
    await fake.script([{ content: 'Kael is patient above all.' }, { content: 'Kael Ardent, a patient soldier.' }]);

    const personality = page.getByRole('region', { name: 'Personality Traits', exact: true });
    await personality.getByRole('button', { name: 'Generate' }).click();
    await poll(() => box(page, 'AI Summary: Personality Traits').inputValue(), (v) => v === 'Kael is patient above all.', { what: 'the section summary' });
    await page.getByRole('region', { name: 'Full AI Summary' }).getByRole('button', { name: 'Generate' }).click();
    await poll(() => box(page, 'Full AI Summary').inputValue(), (v) => v === 'Kael Ardent, a patient soldier.', { what: 'the full summary' });
    await seeText(page, 'Unsaved');

    const chats = await fake.chats();
    check(chats.length === 2, `two requests: ${chats.length}`);
    const sent = JSON.stringify(chats.map((c) => c.body));
    check(sent.includes('Waits out any storm.') && !sent.includes('SECRET') && !sent.includes('Ember King'), 'the hidden trait never reached the provider');

    // A section with nothing in it asks for content and sends nothing.
    await page.getByRole('region', { name: 'Motivations', exact: true }).getByRole('button', { name: 'Generate' }).click();
    await seeText(page, 'Error: Section is empty -- add some content before generating a summary.');
    check((await fake.chats()).length === 2, 'nothing sent for the empty section');
  } finally {
    await fake.stop();
  }
});

journey('profiles: trim a bloated trait and apply the shorter text', async ({ page, backend, backendPath }) => {
  const { record, fake } = await setUp(page, backend, backendPath, 'Long Winded');
  try {
    await createCharacter(page, 'Kael');
    const bloated = Array.from({ length: 151 }, (_, i) => `word${i}`).join(' ');
    await addTrait(page, 'Physical Traits', 'Build', bloated, 'background');
    await seeText(page, 'Too Bloated! (151)');
    await fake.script([{ content: 'Lean, scarred, and taller than he looks.' }]);
    await page.getByRole('button', { name: 'Trim' }).click();
    const panel = page.getByRole('region', { name: 'Trim Suggestion' });
    await panel.getByText('Lean, scarred, and taller than he looks.').waitFor();
    await screenshot(page, 'profiles-trim');
    await panel.getByRole('button', { name: 'Apply' }).click();
    check((await box(page, 'Trait description').inputValue()) === 'Lean, scarred, and taller than he looks.', 'applied');
    check((await page.getByRole('region', { name: 'Trim Suggestion' }).count()) === 0, 'the panel closed');
    check((await page.getByRole('button', { name: 'Trim' }).count()) === 0, 'no trim needed any more');
    await page.keyboard.press('Control+s');
    await fileText(profileFile(record, 'kael.md'), (text) => text.includes('- Build [background]: Lean, scarred, and taller than he looks.'));
  } finally {
    await fake.stop();
  }
});

journey('profiles: unsaved edits survive the discard question when the author says no', async ({ page, backend, backendPath }) => {
  const { record, fake } = await setUp(page, backend, backendPath, 'Careful Hands');
  try {
    await createCharacter(page, 'Sera');
    await createCharacter(page, 'Kael');
    await box(page, 'Overview').fill('Plans three moves ahead.');
    await seeText(page, 'Unsaved');

    for (const leave of [
      () => page.getByRole('button', { name: /^Sera/ }).click(),
      () => page.getByRole('button', { name: 'Lore' }).click(),
      () => page.getByRole('button', { name: 'Back to Writing' }).click(),
    ]) {
      const asked = answerNextDialog(page, (dialog) => dialog.dismiss());
      await leave();
      check((await asked).message === '"Kael" has unsaved changes. Discard them?', 'asked before dropping the edits');
      await page.getByRole('heading', { level: 1, name: 'Kael' }).waitFor();
      check((await box(page, 'Overview').inputValue()) === 'Plans three moves ahead.', 'the edits are still there');
      await seeText(page, 'Unsaved');
    }
    await page.keyboard.press('Control+s');
    await fileText(profileFile(record, 'kael.md'), (text) => text.includes('Plans three moves ahead.'));

    // Saying yes drops them.
    await box(page, 'Overview').fill('Dropped.');
    const asked = answerNextDialog(page, (dialog) => dialog.accept());
    await page.getByRole('button', { name: /^Sera/ }).click();
    await asked;
    await page.getByRole('heading', { level: 1, name: 'Sera' }).waitFor();
    check(!(await readFile(profileFile(record, 'kael.md'), 'utf8')).includes('Dropped.'), 'dropped edits never reached the file');
  } finally {
    await fake.stop();
  }
});

journey('profiles: a scene summary edited as a profile is the one the scene summary view shows', async ({ page, backend, backendPath }) => {
  const { record, fake, folder } = await setUp(page, backend, backendPath, 'One Source');
  try {
    const chapters = await backend.api('GET', `/api/documents/chapters?${new URLSearchParams(folder)}`);
    const chapterFile = chapters[0].filename;
    await backend.api('POST', '/api/documents/scene-summary', { ...folder, chapter_filename: chapterFile, index: 1, title: 'The Gate', content: 'Kael arrives.' });
    await page.getByRole('button', { name: 'Back to Writing' }).click();
    await page.getByTitle('Per-scene summaries used as AI context').click();
    await page.getByRole('heading', { name: 'Scene Summaries' }).waitFor();
    await page.getByRole('button', { name: /^The Gate/ }).click();
    await page.getByRole('heading', { level: 1, name: 'The Gate' }).waitFor();
    check((await box(page, 'Scene Summary').inputValue()) === 'Kael arrives.', 'the summary text is the full summary');
    await box(page, 'Characters Present').fill('Kael, the gatekeeper');
    await page.keyboard.press('Control+s');
    await seeText(page, 'Saved');
    const stored = await backend.api('GET', `/api/documents/scene-summary?${new URLSearchParams({ ...folder, chapter_filename: chapterFile, index: '1' })}`);
    check(stored.content.startsWith('Kael arrives.') && stored.content.includes('## Characters Present\n\nKael, the gatekeeper'), stored.content);
    check(stored.title === 'The Gate', `title kept: ${stored.title}`);
    const stem = chapterFile.replace(/\.md$/, '');
    const file = await readFile(join(record.root_path, 'summaries', 'scenes', stem, '01.md'), 'utf8');
    check(file.includes('Kael, the gatekeeper'), 'written into the scene summary file itself');
  } finally {
    await fake.stop();
  }
});

/** Clicks into a field, selects its text and types over it with the keyboard. */
async function typeOver(page, name, text) {
  await box(page, name).click();
  await page.keyboard.press('Control+a');
  await page.keyboard.type(text);
}

const changedOnDisk = (page) => page.getByRole('dialog', { name: 'Changed on disk' });

journey('profiles: a profile changed on disk is never written over unasked; Keep mine and Reload from disk behave', async ({ page, backend, backendPath }) => {
  const { record, fake } = await setUp(page, backend, backendPath, 'Second Window');
  try {
    await createCharacter(page, 'Kael', 'scout');
    await seeText(page, 'Saved');
    const path = profileFile(record, 'kael.md');
    const written = await fileText(path, (text) => text.includes('role: "scout"'));

    // Another program changes the file; the author, who has not seen that, edits and saves.
    await writeFile(path, written.replace('role: "scout"', 'role: "spy"'));
    await typeOver(page, 'Role', 'soldier');
    await page.keyboard.press('Control+s');
    await changedOnDisk(page).waitFor();
    await changedOnDisk(page).getByText('"Kael" was changed on disk by another program. Your text was not saved.').waitFor();
    check((await fileText(path)).includes('role: "spy"'), 'the other program\'s text is still on disk');
    check((await box(page, 'Role').inputValue()) === 'soldier', 'my text stays in the editor');
    await changedOnDisk(page).getByRole('button', { name: 'Compare' }).click();
    await changedOnDisk(page).getByText('role: "spy"').first().waitFor();
    await changedOnDisk(page).getByText('role: "soldier"').first().waitFor();
    await screenshot(page, 'profiles-changed-on-disk');

    await changedOnDisk(page).getByRole('button', { name: 'Keep mine' }).click();
    await changedOnDisk(page).waitFor({ state: 'detached' });
    await seeText(page, 'Saved');
    await fileText(path, (text) => text.includes('role: "soldier"') && !text.includes('spy'), 'Keep mine on disk');

    // Changed again on disk; this time the author takes the file's text.
    const mine = await fileText(path);
    await writeFile(path, mine.replace('role: "soldier"', 'role: "captain"'));
    await typeOver(page, 'Role', 'deserter');
    await page.keyboard.press('Control+s');
    await changedOnDisk(page).getByRole('button', { name: 'Reload from disk' }).click();
    await changedOnDisk(page).waitFor({ state: 'detached' });
    await poll(() => box(page, 'Role').inputValue(), (role) => role === 'captain', { what: 'the role from disk' });
    await seeText(page, 'Saved');
    check((await fileText(path)).includes('role: "captain"'), 'Reload wrote nothing');

    // The reloaded version is the new base: the next save asks nothing.
    await typeOver(page, 'Role', 'captain of the watch');
    await page.keyboard.press('Control+s');
    await seeText(page, 'Saved');
    await fileText(path, (text) => text.includes('role: "captain of the watch"'), 'the next save');
    check((await changedOnDisk(page).count()) === 0, 'no question after the reload');
  } finally {
    await fake.stop();
  }
});

journey('profiles: a renamed profile moves to a file of its new name, and the list and the next save follow', async ({ page, backend, backendPath }) => {
  const { record, fake } = await setUp(page, backend, backendPath, 'New Names');
  try {
    await createCharacter(page, 'Kael');
    await createCharacter(page, 'Aldo');
    await page.getByRole('button', { name: /^Kael/ }).click();
    await page.getByRole('heading', { level: 1, name: 'Kael' }).waitFor();
    await typeOver(page, 'Name', 'Sera');
    await page.keyboard.press('Control+s');
    await page.getByRole('heading', { level: 1, name: 'Sera' }).waitFor();
    await seeText(page, 'Saved');
    await fileText(profileFile(record, 'sera.md'), (text) => text.includes('name: "Sera"'), 'the new file');
    await poll(() => readFile(profileFile(record, 'kael.md'), 'utf8').then(() => true, () => false), (exists) => !exists, { what: 'kael.md gone' });
    check((await page.getByRole('button', { name: /^Sera/ }).getAttribute('title')) === 'sera.md', 'the list names the new file');

    await typeOver(page, 'Role', 'scout');
    await page.keyboard.press('Control+s');
    await seeText(page, 'Saved');
    await fileText(profileFile(record, 'sera.md'), (text) => text.includes('role: "scout"'), 'the next save in the new file');

    // A name another profile's file already has is refused; nothing is lost.
    await typeOver(page, 'Name', 'Aldo');
    await page.keyboard.press('Control+s');
    await page.getByText(/^Error: Another character profile is already stored as aldo\.md/).waitFor();
    check((await box(page, 'Name').inputValue()) === 'Aldo', 'the edit stays');
    await seeText(page, 'Unsaved');
  } finally {
    await fake.stop();
  }
});
