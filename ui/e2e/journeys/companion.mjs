// The Writing Companion against the real backend and the fake AI provider: attaching a character
// and a chapter summary, a conversation whose later turns still reach the provider with the
// chapter and the chips, a chapter switch, cancelling a slow request (on Playwright's clock),
// and "Summarize as Scene" from a selection.
import { check, journey, poll, screenshot, seeText, useFakeAi } from '../harness.mjs';

const q = (params) => new URLSearchParams(params).toString();

const chapterOne = '# The Gate\n\nMara reaches the gate at dusk. The guard is asleep.\n';
const chapterTwo = '# The Map\n\nMara steals the map from the archive and runs.\n';

/**
 * A project with two chapters, a character with a hidden trait and a summary of chapter one, its
 * AI routed to the fake provider; opened in the page on chapter one. Returns { record, fake }.
 */
async function setUp(page, backend, backendPath, title) {
  const fake = await useFakeAi(backend, backendPath);
  const record = await backend.api('POST', '/api/projects/create', { folder_path: '', title, description: '', story_type: 'novel' });
  const folder = { folder_path: record.root_path };
  for (const [name, text] of [['The Gate', chapterOne], ['The Map', chapterTwo]]) {
    const chapter = await backend.api('POST', '/api/documents/create-chapter', { ...folder, title: name });
    await backend.api('POST', '/api/documents/chapter', { ...folder, filename: chapter.filename, content: text });
  }
  const chapters = await backend.api('GET', `/api/documents/chapters?${q(folder)}`);
  await backend.api('POST', '/api/documents/chapter-summary', { ...folder, chapter_filename: chapters[0].filename, content: 'Mara arrives at the gate.\n' });
  const kael = await backend.api('POST', '/api/profiles/create', { ...folder, type: 'character', name: 'Kael', role: 'mentor' });
  kael.full_ai_summary = 'A patient mentor who hides his past.';
  kael.sections.personality_traits.trait_blocks = [
    { id: 'b1', trait: 'Patient', description: 'waits out every storm', importance: 'core' },
    { id: 'b2', trait: 'Secret heir', description: 'is the lost king of Ember', importance: 'hidden' },
  ];
  await backend.api('POST', '/api/profiles/save', { ...folder, filename: kael.filename, profile: kael });
  await page.reload();
  await page.getByTitle(`Open ${title}`).click();
  await page.getByTitle('Switch to a different project').waitFor();
  await page.locator('.cm-content').waitFor();
  return { record, fake, chapters };
}

const companion = (page) => page.getByRole('complementary', { name: 'Writing Companion' });
const messageBox = (page) => page.getByLabel('Message to the Writing Companion');

async function ask(page, question) {
  await messageBox(page).fill(question);
  await messageBox(page).press('Enter');
}

/** Waits for the provider to have answered `n` chat requests; returns the last one's messages. */
async function nthChat(fake, n) {
  const chats = await poll(() => fake.chats(), (list) => list.length >= n, { what: `${n} chat requests` });
  return chats[n - 1].body.messages;
}

journey('companion: a character and a chapter summary stay with every turn; a chapter switch sends the new chapter', async ({ page, backend, backendPath }) => {
  const { fake, chapters } = await setUp(page, backend, backendPath, 'Ember Gate');
  try {
    const panel = companion(page);
    await seeText(page, 'Full chapter will be sent');
    await panel.getByRole('button', { name: '+ Add' }).click();
    // The suggested character opens the include options with the attach default.
    await panel.getByTitle('Suggested: Kael (click to attach)').click();
    await seeText(page, 'Attach: Kael');
    check(await panel.getByLabel('AI Summary').isChecked(), 'AI Summary ticked by default');
    check(await panel.getByLabel('Traits').isChecked(), 'Traits ticked by default');
    check(!(await panel.getByLabel('Overview').isChecked()), 'Overview not ticked by default');
    await panel.getByRole('button', { name: 'Attach' }).click();
    await panel.getByRole('button', { name: '+ Add' }).click();
    await panel.getByRole('tab', { name: 'Chapter Summary' }).click();
    await panel.getByRole('button', { name: 'The Gate' }).click();
    await seeText(page, '2 profiles');
    await screenshot(page, 'companion-chips');

    await ask(page, 'What do you think of this passage?');
    let sent = await nthChat(fake, 1);
    await poll(() => panel.locator('[data-message="assistant"]').count(), (n) => n === 1, { what: 'the first answer' });
    await seeText(page, 'Chapter text (established)');
    check((await panel.getByTitle(/^Kael •/).getAttribute('title')).includes('Established in conversation'), 'the chip is marked sent');

    await ask(page, 'Help me brainstorm what happens next');
    sent = await nthChat(fake, 2);
    const system = sent[0].content;
    check(system.includes('Mara reaches the gate at dusk.'), `the second turn still holds the chapter:\n${system}`);
    check(system.includes('--- Character: Kael ---') && system.includes('Patient [core]'), 'the second turn still holds the character');
    check(system.includes('--- Chapter Summary: The Gate (Summary) ---') && system.includes('Mara arrives at the gate.'), 'and the summary');
    check(!system.includes('lost king'), 'the hidden trait never left');
    check(sent.filter((m) => m.role === 'user').length === 2 && sent.at(-1).content === 'Help me brainstorm what happens next', 'the whole conversation');
    await poll(() => panel.locator('[data-message="assistant"]').count(), (n) => n === 2, { what: 'the second answer' });

    await page.getByTitle(`Open ${chapters[1].filename} -- double-click to rename`).click();
    await poll(async () => (await page.locator('.cm-content').innerText()).includes('steals the map'), Boolean, { what: 'chapter two' });
    await seeText(page, 'Full chapter will be sent');
    await ask(page, 'And this chapter?');
    sent = await nthChat(fake, 3);
    check(sent[0].content.includes('Mara steals the map from the archive'), 'the new chapter reached the provider');
    check(!sent[0].content.includes('Mara reaches the gate at dusk.'), 'in place of the old one');
    check(sent[0].content.includes('--- Character: Kael ---'), 'the chips stay');
    await seeText(page, 'Chapter text (established)');
    await screenshot(page, 'companion-conversation');
  } finally {
    await fake.stop();
  }
});

journey('companion: a slow request offers Cancel after 20 seconds and cancels', async ({ page, backend, backendPath }) => {
  const { fake } = await setUp(page, backend, backendPath, 'Slow River');
  try {
    await page.clock.install();
    await page.reload();
    await page.getByTitle('Open Slow River').click();
    await page.locator('.cm-content').waitFor();
    await fake.script([{ content: 'Too late.', delay_ms: 15000 }]);
    await ask(page, 'Are you there?');
    await seeText(page, 'Thinking...');
    const cancel = companion(page).getByRole('button', { name: 'Cancel' });
    check((await cancel.count()) === 0, 'no Cancel at first');
    await page.clock.fastForward(20_000);
    await cancel.click();
    await seeText(page, 'Request cancelled. Rephrase your message and try again.');
    check(await messageBox(page).isEnabled(), 'ready for the next question');
    await seeText(page, 'Are you there?');
  } finally {
    await fake.stop();
  }
});

journey('companion: Summarize as Scene drafts a summary of the selection and stores it as the next scene', async ({ page, backend, backendPath }) => {
  const { record, fake, chapters } = await setUp(page, backend, backendPath, 'Scene Harbour');
  try {
    // Select the second paragraph of the chapter in the editor.
    await page.locator('.cm-line', { hasText: 'Mara reaches the gate' }).click();
    await page.keyboard.press('Home');
    await page.keyboard.press('Shift+End');
    const selected = 'Mara reaches the gate at dusk. The guard is asleep.';
    await seeText(page, `Using selected text (${selected.length} chars)`);
    await companion(page).getByRole('button', { name: 'Summarize as Scene' }).click();
    const dialog = page.getByRole('dialog', { name: 'New Scene Summary' });
    await dialog.waitFor();
    await seeText(page, `Generated from selected text (${selected.length} chars)`);
    await poll(() => dialog.getByLabel('Summary').inputValue(), (text) => text.trim().length > 0, { what: 'the drafted summary' });
    await seeText(page, '(will be Scene 1)');
    await screenshot(page, 'new-scene-summary');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await poll(() => dialog.count(), (n) => n === 0, { what: 'the dialog to close' });

    const scenes = await backend.api('GET', `/api/documents/scene-summaries?${q({ folder_path: record.root_path, chapter_filename: chapters[0].filename })}`);
    check(scenes.length === 1 && scenes[0].index === 1, `stored as scene 1: ${JSON.stringify(scenes)}`);
    const chats = await fake.chats();
    check(JSON.stringify(chats.at(-1).body).includes(selected), 'the selection reached the provider');
    await page.getByTitle(/^Scene 1: /).waitFor();
  } finally {
    await fake.stop();
  }
});

journey('profile chat: Extract Traits from a pasted paragraph, add a returned trait to the profile and save it', async ({ page, backend, backendPath }) => {
  const { record, fake } = await setUp(page, backend, backendPath, 'Trait Harvest');
  try {
    await page.getByRole('button', { name: 'Characters' }).click();
    await page.getByRole('button', { name: /^Kael/ }).click();
    await page.getByRole('heading', { level: 1, name: 'Kael' }).waitFor();
    const chat = page.getByRole('complementary', { name: 'Profile Chat' });
    await chat.getByRole('button', { name: /^Mode:/ }).click();
    await chat.getByRole('menuitemradio', { name: /Extract Traits/ }).click();
    await fake.script([
      {
        content: JSON.stringify({
          character: 'Kael',
          traits: [
            { section: 'Voice Notes', trait: 'Clipped speech', description: 'Answers in four words or fewer.', importance: 'present' },
            { section: 'Physical Traits', trait: 'Burn scar', description: 'A pale scar across the left palm.', importance: 'background' },
          ],
          note: '',
        }),
      },
    ]);
    const paragraph = 'Kael: "Not now." He closed his scarred left hand around the cup and said nothing more.';
    const input = chat.getByLabel('Message to the Profile Chat');
    await input.fill(`Extract Kael's traits from this:\n\n${paragraph}`);
    await input.press('Enter');
    await seeText(page, 'Clipped speech');
    const sent = (await fake.chats()).at(-1).body.messages;
    check(sent[0].content.includes('Patient [core]'), 'the profile went with the question');
    check(!sent[0].content.includes('lost king'), 'without its hidden trait');
    check(sent.at(-1).content.includes(paragraph), 'the pasted paragraph went as written');
    await screenshot(page, 'profile-chat-extract');

    await chat.getByRole('button', { name: 'Add to Voice Notes' }).click();
    await seeText(page, 'Added ✓');
    const voice = page.getByRole('region', { name: 'Voice Notes', exact: true });
    await poll(() => voice.getByRole('textbox', { name: 'Trait name', exact: true }).inputValue().catch(() => ''), (v) => v === 'Clipped speech', { what: 'the new trait block' });
    await seeText(page, 'Unsaved');
    await page.keyboard.press('Control+s');
    await seeText(page, 'Saved');
    const profile = await backend.api('GET', `/api/profiles/profile?${q({ folder_path: record.root_path, type: 'character', filename: 'kael.md' })}`);
    const blocks = profile.sections.voice_notes.trait_blocks;
    check(blocks.length === 1 && blocks[0].trait === 'Clipped speech' && blocks[0].importance === 'present', JSON.stringify(blocks));
  } finally {
    await fake.stop();
  }
});
