// Chapter and scene summaries against the fake AI provider: generating and editing a chapter
// summary, the scene-summaries run with its overwrite question, a chapter without scene breaks,
// a failing scene, and deleting a scene summary from the navigator.
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { answerNextDialog, check, editorText, journey, poll, screenshot, seeText, typeInEditor, useFakeAi } from '../harness.mjs';

const q = (params) => new URLSearchParams(params).toString();

/**
 * A project with one chapter of the given text, its AI routed to the fake (a local provider needs
 * no key), opened in the page. Returns { record, chapter, fake, api }.
 */
async function setUp(page, backend, backendPath, title, chapterText) {
  const fake = await useFakeAi(backend, backendPath);
  const record = await backend.api('POST', '/api/projects/create', { folder_path: '', title, description: '', story_type: 'novel' });
  const folder = { folder_path: record.root_path };
  const chapter = await backend.api('POST', '/api/documents/create-chapter', { ...folder, title: 'Arrival' });
  await backend.api('POST', '/api/documents/chapter', { ...folder, filename: chapter.filename, content: chapterText });
  const api = {
    scenes: () => backend.api('GET', `/api/documents/scene-summaries?${q({ ...folder, chapter_filename: chapter.filename })}`),
    scene: (index) =>
      backend.api('GET', `/api/documents/scene-summary?${q({ ...folder, chapter_filename: chapter.filename, index })}`),
    storeScene: (index, sceneTitle, content) =>
      backend.api('POST', '/api/documents/scene-summary', { ...folder, chapter_filename: chapter.filename, index, title: sceneTitle, content }),
    chapterSummary: () =>
      backend.api('GET', `/api/documents/chapter-summary?${q({ ...folder, chapter_filename: chapter.filename })}`),
  };
  await page.reload();
  await page.getByTitle(`Open ${title}`).click();
  await page.getByTitle('Switch to a different project').waitFor();
  await page.locator('.cm-content').waitFor();
  return { record, chapter, fake, api };
}

const threeScenes = '# Arrival\n\nMara steps off the ferry.\n\n---\n\nThe harbour master stops her.\n\n---\n\nShe finds the inn.\n';

const runButton = (page) => page.getByRole('button', { name: 'Generate Scene Summaries' });
const sceneRow = (page, index) => page.getByTitle(new RegExp(`^Scene ${index}: `));
const errorStrip = (page) => page.getByRole('alert').first();

/** Waits for the navigator to list exactly these scene numbers. */
async function seeSceneRows(page, indexes) {
  await poll(
    async () => {
      const titles = await page.getByTitle(/^Scene \d+: /).evaluateAll((nodes) => nodes.map((n) => n.getAttribute('title')));
      return titles.map((t) => Number(t.match(/^Scene (\d+):/)[1]));
    },
    (found) => JSON.stringify(found) === JSON.stringify(indexes),
    { what: `scene rows ${indexes.join(', ')}` },
  );
}

journey('summaries: generate a chapter summary, edit it and save with Ctrl+S', async ({ page, backend, backendPath }) => {
  const { record, chapter, fake, api } = await setUp(page, backend, backendPath, 'Salt Roads', threeScenes);
  try {
    await page.getByRole('button', { name: 'Expand chapter' }).click();
    await page.getByTitle('AI-generated continuity brief for this chapter').click();
    await seeText(page, 'No summary yet.');
    await seeText(page, 'Purpose: AI context for drafting and continuity checks. Focus on causality and state changes, not prose.');

    await page.getByRole('button', { name: 'Generate with AI' }).first().click();
    await seeText(page, 'Summary generated.');
    const generated = await editorText(page);
    check(generated.trim().length > 0, 'the generated summary is shown');
    const first = (await api.chapterSummary()).content;
    check(first.trim() === generated.trim(), `the generation stored what the view shows: ${JSON.stringify([first, generated])}`);
    await seeText(page, 'Saved');
    check(await page.getByRole('button', { name: 'Regenerate with AI' }).isVisible(), 'offers regeneration');
    const chats = await fake.chats();
    check(chats.length >= 1 && chats.some((c) => JSON.stringify(c.body).includes('Mara steps off the ferry.')), 'the chapter text reached the provider');

    await typeInEditor(page, '\nMara owes the harbour master a favour.');
    await seeText(page, 'Unsaved');
    await page.keyboard.press('Control+s');
    await seeText(page, 'Saved.');
    const stored = await api.chapterSummary();
    check(stored.content.includes('Mara owes the harbour master a favour.'), `saved summary: ${stored.content}`);
    check(stored.content.startsWith(generated.trimEnd()), 'the generated text was kept');
    const chapterFile = await readFile(join(record.root_path, 'manuscript', chapter.filename), 'utf8');
    check(chapterFile === threeScenes, 'Ctrl+S in the summary view left the chapter alone');
    await screenshot(page, 'chapter-summary');

    await page.getByRole('button', { name: '← Back' }).click();
    await page.locator('.cm-content').waitFor();
    check((await editorText(page)).includes('Mara steps off the ferry.'), 'back in the chapter editor');
  } finally {
    await fake.stop();
  }
});

journey('summaries: a run asks once for the stored scene 2; "No (Skip)" keeps it and stores 1 and 3', async ({ page, backend, backendPath }) => {
  const { fake, api } = await setUp(page, backend, backendPath, 'Three Bells', threeScenes);
  try {
    await api.storeScene(2, 'Kept scene', 'Written by hand.');
    await runButton(page).click();
    const question = page.getByRole('dialog', { name: 'Overwrite Scene 2?' });
    await question.waitFor();
    check((await question.innerText()).includes('A summary already exists for this scene (3 scenes total):\n"Kept scene"'), await question.innerText());
    await screenshot(page, 'overwrite-question');
    await question.getByRole('button', { name: 'No (Skip)' }).click();

    await seeSceneRows(page, [1, 2, 3]);
    await seeText(page, '(3)');
    check(await runButton(page).isEnabled(), 'the toolbar button is back');
    check((await page.getByRole('dialog').count()) === 0, 'asked only once');
    const kept = await api.scene(2);
    check(kept.title === 'Kept scene' && kept.content === 'Written by hand.', `scene 2 kept: ${JSON.stringify(kept)}`);
    for (const index of [1, 3]) {
      const drafted = await api.scene(index);
      check(drafted.exists && drafted.content.trim() && drafted.title.trim(), `scene ${index} stored: ${JSON.stringify(drafted)}`);
    }
    const chats = await fake.chats();
    check(!chats.some((c) => JSON.stringify(c.body).includes('The harbour master stops her.')), 'scene 2 was never sent');
  } finally {
    await fake.stop();
  }
});

journey('summaries: "Cancel All" stores nothing new yet reloads and expands the list', async ({ page, backend, backendPath }) => {
  const { fake, api } = await setUp(page, backend, backendPath, 'Low Tide', threeScenes);
  try {
    await api.storeScene(1, 'Old opening', 'Old text.');
    await runButton(page).click();
    const question = page.getByRole('dialog', { name: 'Overwrite Scene 1?' });
    await question.waitFor();
    await question.getByRole('button', { name: 'Cancel All' }).click();

    await seeText(page, 'Scene 1 — Old opening');
    check(await page.getByRole('button', { name: 'Collapse chapter' }).isVisible(), 'the chapter is expanded');
    const list = await api.scenes();
    check(list.length === 1 && list[0].index === 1, `nothing new stored: ${JSON.stringify(list)}`);
    check((await fake.chats()).length === 0, 'no AI request was made');
  } finally {
    await fake.stop();
  }
});

journey('summaries: a chapter without scene breaks asks the three-paragraph question; OK opens its summary view', async ({ page, backend, backendPath }) => {
  const { fake, api } = await setUp(page, backend, backendPath, 'One Room', '# Arrival\n\nNo breaks in this chapter at all.\n');
  try {
    const asked = answerNextDialog(page, (dialog) => dialog.accept());
    await runButton(page).click();
    const { message } = await asked;
    check(
      message ===
        'No scene breaks (---) found in this chapter.\n\n' +
          'OK: Open the Chapter Summary view so you can generate a single chapter-wide summary.\n' +
          'Cancel: Close this dialog. Add --- separators to your chapter first, then try again.',
      `question: ${JSON.stringify(message)}`,
    );
    await seeText(page, 'No summary yet.');
    await seeText(page, 'Chapter Summary');
    check((await api.scenes()).length === 0, 'no scene summaries');
    check((await fake.chats()).length === 0, 'no AI request was made');
  } finally {
    await fake.stop();
  }
});

journey('summaries: a failing scene shows "Scene 2 failed: …" while the others are stored', async ({ page, backend, backendPath }) => {
  const { fake, api } = await setUp(page, backend, backendPath, 'Rough Water', threeScenes);
  try {
    // The first scene's request answers normally; the second is refused; the third takes the default.
    await fake.script([
      { content: '{"title": "Landing", "content": "Mara arrives."}' },
      { status: 400, body: '{"error": {"message": "Scripted refusal"}}' },
    ]);
    await runButton(page).click();
    await poll(() => errorStrip(page).innerText().catch(() => ''), (text) => text.startsWith('Error: Scene 2 failed: '), {
      what: 'the scene 2 failure',
    });
    await seeSceneRows(page, [1, 3]);
    const list = await api.scenes();
    check(JSON.stringify(list.map((s) => s.index)) === '[1,3]', `stored: ${JSON.stringify(list)}`);
    check((await errorStrip(page).innerText()).startsWith('Error: Scene 2 failed: '), 'a later success keeps the error');
  } finally {
    await fake.stop();
  }
});

journey('summaries: deleting another scene summary from the navigator keeps the shown one open', async ({ page, backend, backendPath }) => {
  const { fake, api } = await setUp(page, backend, backendPath, 'Two Lights', threeScenes);
  try {
    await api.storeScene(1, 'Landing', 'Mara arrives.');
    await api.storeScene(2, 'Questions', 'The harbour master asks.');
    await page.getByRole('button', { name: 'Expand chapter' }).click();
    await page.getByTitle('Per-scene AI summaries (click to expand)').click();
    await sceneRow(page, 1).click();
    await seeText(page, 'Scene 1');
    await poll(() => page.getByPlaceholder('Untitled scene').inputValue(), (v) => v === 'Landing', { what: 'the scene title' });

    const asked = answerNextDialog(page, (dialog) => dialog.accept());
    await page.getByRole('button', { name: 'Delete scene 2 summary' }).click({ force: true });
    check((await asked).message === 'Delete the summary for scene 2? The chapter text is untouched. This cannot be undone.', 'asked');
    await seeSceneRows(page, [1]);
    check(await page.getByPlaceholder('Untitled scene').isVisible(), 'the scene view stays open');
    check((await editorText(page)) === 'Mara arrives.', 'still showing scene 1');
    const list = await api.scenes();
    check(list.length === 1 && list[0].index === 1, `after delete: ${JSON.stringify(list)}`);
  } finally {
    await fake.stop();
  }
});
