// The autonomous pipeline against the fake AI provider: starting a run and stepping through it,
// overriding a phase, Auto-run to the end (on Playwright's clock), the output library, re-targeting
// from the Chat tab and applying a suggested brief.
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { check, editorText, fileText, journey, poll, screenshot, seeText, startFakeProvider, typeInEditor } from '../harness.mjs';

// ------------------------------------------------------------------ scripted model answers

const answer = (value) => ({ content: typeof value === 'string' ? value : JSON.stringify(value) });

const outline = (chapters) =>
  Array.from({ length: chapters }, (_, i) => ({
    title: `Lamp ${i + 1}`,
    summary: `The keeper's night number ${i + 1}.`,
    target_words: 300,
  }));

const prose = (unit) =>
  Array.from({ length: 30 }, (_, i) => `Sentence ${i + 1} of chapter ${unit} keeps the harbour lamp burning.`).join('\n');

const script = {
  bible: (chapters) => [
    answer({ concept: 'Mara keeps the last lighthouse of Glass Harbour.', chapters: outline(chapters), format_rules: 'Close third person.' }),
  ],
  voice: () => [
    answer({ candidates: [{ name: 'Salt', description: 'Spare', sample: 'The lamp turned.' }] }),
    answer({ review: 'Salt carries the book.', chosen: 'Salt', voice_spec: 'Spare sentences, close third person.' }),
  ],
  lock: (chapters) => [answer({ assessment: 'The outline holds.', changes: [], chapters: outline(chapters) })],
  chapter: (unit) => [
    answer({ title: `Lamp ${unit}`, target_words: 300, scenes: [{ summary: 'Mara climbs the tower.' }] }),
    answer(prose(unit)),
    ...Array.from({ length: 5 }, () => answer({ verdict: 'PASS', summary: 'Fine.', findings: [] })),
    answer({ assessment: 'Clean.', resolutions: [], revised_chapter: '' }),
  ],
  adversarial: () => [answer({ verdict: 'SOUND', summary: 'It holds.', findings: [] })],
  wholeRun(chapters) {
    const steps = [...this.bible(chapters), ...this.voice(), ...this.lock(chapters)];
    for (let unit = 1; unit <= chapters; unit++) steps.push(...this.chapter(unit));
    return [...steps, ...this.adversarial()];
  },
};

// ------------------------------------------------------------------ set-up

/** A project whose pipeline models run on the fake, opened on the pipeline screen. */
async function openPipeline(page, backend, backendPath, title) {
  const fake = await startFakeProvider(backendPath);
  await backend.api('PUT', '/api/settings', {
    providers: [{ id: 'ollama', label: 'Fake', base_url: fake.baseUrl, models: ['writer', 'critic'] }],
    default_model: 'ollama/writer',
    writer_model: 'ollama/writer',
    critic_model: 'ollama/critic',
  });
  const record = await backend.api('POST', '/api/projects/create', { folder_path: '', title, description: '', story_type: 'novel' });
  await page.reload();
  await page.getByTitle(`Open ${title}`).click();
  await page.getByTitle('Switch to a different project').waitFor();
  await page.getByText('Pipeline', { exact: true }).click();
  await seeText(page, 'Autonomous Pipeline');
  const run = {
    start: (instructions = '') =>
      backend.api('POST', '/api/pipeline/start-run', { project_path: record.root_path, project_name: title, instructions, rerun_mode: 'fresh' }),
    advance: () => backend.api('POST', '/api/pipeline/advance-phase', { project_path: record.root_path, instructions: '' }),
    state: () => backend.api('GET', `/api/pipeline/run-state?project_path=${encodeURIComponent(record.root_path)}`),
  };
  return { fake, record, run };
}

const runNext = (page) => page.getByRole('button', { name: 'Run Next Phase' });
const currentPhase = (page) => page.getByTestId('current-phase');
const tab = (page, name) => page.getByRole('tab', { name });

/** Leaves the pipeline screen and opens it again, so it loads the run state anew. */
async function reopen(page) {
  await page.getByTitle('Back to editor').click();
  await page.getByText('Pipeline', { exact: true }).click();
  await seeText(page, 'Autonomous Pipeline');
}

async function seeCurrentPhase(page, text) {
  await poll(() => currentPhase(page).textContent(), (t) => t === text, { what: `current phase "${text}"` });
}

// ------------------------------------------------------------------ journeys

journey('pipeline: start a run with a brief, Run Next Phase twice, leave and come back', async ({ page, backend, backendPath }) => {
  const { fake, record, run } = await openPipeline(page, backend, backendPath, 'Glass Harbour');
  try {
    await seeText(page, 'No pipeline run in progress.');
    await page.getByLabel('Custom Instructions (optional)').fill('A quiet book about a lighthouse keeper.');
    await page.getByRole('button', { name: 'Model Routing' }).click();
    await page.getByLabel('Critics', { exact: true }).selectOption({ label: 'Primary' });
    await poll(async () => (await backend.api('GET', '/api/settings')).model_routing?.critics, (v) => v === 'writer', { what: 'routing stored' });
    await screenshot(page, 'pipeline-start-form');
    await page.getByRole('button', { name: 'Start Run' }).click();

    await seeCurrentPhase(page, 'Bible (concept / outline / format)');
    await seeText(page, 'A quiet book about a lighthouse keeper.');
    await fake.script([...script.bible(2), ...script.voice()]);
    await runNext(page).click();
    await seeText(page, 'Phase output — bible');
    await seeCurrentPhase(page, 'Voice selection');
    await seeText(page, 'Unit 1 / 2');
    await seeText(page, 'pipeline/bible/concept.md');
    await seeText(page, 'model: ollama/writer');
    await runNext(page).click();
    await seeText(page, 'Phase output — voice');
    await seeCurrentPhase(page, 'Editorial review + outline lock');
    const steps = await page.getByRole('list', { name: 'Pipeline phases' }).locator('li').evaluateAll((items) => items.map((li) => li.dataset.status));
    check(JSON.stringify(steps.slice(0, 4)) === JSON.stringify(['done', 'done', 'current', 'pending']), `steps: ${steps}`);
    await screenshot(page, 'pipeline-two-phases');

    // Away to the editor and back: the run is still there; the last reply is not.
    await page.getByTitle('Back to editor').click();
    await page.getByText('Pipeline', { exact: true }).click();
    await seeCurrentPhase(page, 'Editorial review + outline lock');
    check((await page.getByText('Phase output — voice').count()) === 0, 'the last reply went with the screen');
    const chats = await fake.chats();
    check(chats.length === 3, `three model calls: ${chats.length}`);
    check(chats.every((c) => JSON.stringify(c.body).includes('A quiet book about a lighthouse keeper.')), 'every call carried the brief');
    const state = await run.state();
    check(state.instructions === 'A quiet book about a lighthouse keeper.', `brief kept: ${state.instructions}`);
    check(record.root_path, 'project created');
  } finally {
    await fake.stop();
  }
});

journey('pipeline: provide your own bible instead of generating it', async ({ page, backend, backendPath }) => {
  const { fake, run } = await openPipeline(page, backend, backendPath, 'Own Bible');
  try {
    await run.start();
    await reopen(page);
    await seeCurrentPhase(page, 'Bible (concept / outline / format)');
    await page.getByRole('button', { name: 'Provide your own content for this phase instead of generating' }).click();
    await seeText(page, 'Override: Bible (concept / outline / format)');
    const box = page.getByLabel('Override content');
    check((await box.getAttribute('placeholder')) === 'Paste your bible content here. It will be used instead of generating via the model.', 'placeholder');
    check(await page.getByRole('button', { name: 'Apply & Run' }).isDisabled(), 'blank text cannot be applied');
    await box.fill('## Concept\nA ferry pilot learns the tides.\n\n## Outline\n1. Low Water — She misses the crossing.\n2. Spring Tide — The ferry runs aground.\n3. Slack Water — She stays.\n');
    await page.getByRole('button', { name: 'Apply & Run' }).click();
    await seeText(page, 'Phase output — bible');
    await seeCurrentPhase(page, 'Voice selection');
    await seeText(page, 'Unit 1 / 3');
    check((await fake.chats()).length === 0, 'no model was asked');
    check((await page.getByLabel('Override content').count()) === 0, 'the editor closed');
    await screenshot(page, 'pipeline-override');
  } finally {
    await fake.stop();
  }
});

journey('pipeline: Auto-run to the end writes COMPLETION_PASS and the chapters', async ({ page, backend, backendPath }) => {
  const { fake, record, run } = await openPipeline(page, backend, backendPath, 'Auto Harbour');
  try {
    await page.clock.install();
    await run.start('Three short chapters.');
    await fake.script(script.wholeRun(3));
    await reopen(page);
    await seeCurrentPhase(page, 'Bible (concept / outline / format)');
    await page.getByRole('button', { name: 'Auto-run' }).click();
    await seeText(page, 'Running pipeline automatically...');
    // Each step waits 2 s on the page's clock; move it on instead of waiting.
    await poll(
      async () => {
        await page.clock.runFor(2000);
        return page.getByText('Pipeline complete — COMPLETION_PASS written.').count();
      },
      (n) => n === 1,
      { timeout: 30_000, what: 'the run to complete' },
    );
    await seeText(page, 'Run complete');
    await seeText(page, 'Gate: PASS');
    await seeText(page, 'Manifest: 3 chapters, 38 check items');
    check((await page.getByRole('button', { name: 'Run Next Phase' }).count()) === 0, 'nothing left to run');
    await screenshot(page, 'pipeline-complete');
    const state = await run.state();
    check(state.status === 'complete' && state.steps === 21, `state: ${state.status} ${state.steps}`);
    const chapters = (await readdir(join(record.root_path, 'manuscript'))).sort();
    check(JSON.stringify(chapters) === JSON.stringify(['01-lamp-1.md', '02-lamp-2.md', '03-lamp-3.md']), `manuscript: ${chapters}`);
    const pass = await readFile(join(record.root_path, 'pipeline', 'COMPLETION_PASS'), 'utf8');
    check(pass.startsWith('COMPLETION_PASS'), pass);
    // The new chapters open in the editor like any other: edit, save, away to the pipeline and back.
    await page.getByTitle('Back to editor').click();
    await page.getByText('Lamp 2', { exact: true }).click();
    await poll(() => editorText(page), (text) => text.includes('Sentence 30 of chapter 2'), { what: 'chapter 2 in the editor' });
    await typeInEditor(page, '\nMara hears the bell.');
    await page.keyboard.press('Control+s');
    const file = join(record.root_path, 'manuscript', '02-lamp-2.md');
    await fileText(file, (text) => text.includes('Mara hears the bell.'));
    await page.getByText('Pipeline', { exact: true }).click();
    await seeText(page, 'Run complete');
    await page.getByTitle('Back to editor').click();
    await poll(() => editorText(page), (text) => text.includes('Mara hears the bell.'), { what: 'the saved edit after the round trip' });
    await typeInEditor(page, ' It rings twice.');
    await page.keyboard.press('Control+s');
    await fileText(file, (text) => text.includes('Mara hears the bell. It rings twice.'));
  } finally {
    await fake.stop();
  }
});

journey('pipeline: browse the outputs and read an artifact; the Chat tab names it', async ({ page, backend, backendPath }) => {
  const { fake, run } = await openPipeline(page, backend, backendPath, 'Library');
  try {
    await run.start();
    await fake.script([...script.bible(2), ...script.voice(), ...script.lock(2)]);
    for (let i = 0; i < 3; i++) await run.advance();
    await reopen(page);
    await tab(page, 'Outputs').click();
    await seeText(page, 'Output Library');
    await seeText(page, '4/4');
    await page.getByRole('button', { name: /Concept.*\d+w/ }).click();
    await page.locator('.artifact-markdown h1', { hasText: 'Concept' }).waitFor();
    await seeText(page, 'Mara keeps the last lighthouse of Glass Harbour.');
    check((await page.getByRole('button', { name: /Chapter 1 draft/ }).count()) === 0, 'prose is collapsed');
    await page.getByRole('button', { name: /^Design/ }).click();
    await page.getByText('Chapter 01', { exact: true }).waitFor();
    check(await page.getByRole('button', { name: /Chapter 1 plan/ }).isDisabled(), 'a plan still to come cannot be read');
    await page.getByRole('button', { name: /Locked outline/ }).click();
    await page.locator('.artifact-json').waitFor();
    const json = await page.locator('.artifact-json').textContent();
    check(json.includes('\n  "chapters": [\n    {'), `indented JSON: ${json.slice(0, 80)}`);
    await screenshot(page, 'pipeline-outputs');

    await tab(page, 'Chat').click();
    await seeText(page, 'Pipeline Companion');
    const line = await page.getByTestId('chat-run-line').textContent();
    check(line.includes('viewing pipeline/design/locked_outline.json') && line.includes('chapter 1'), line);
    await tab(page, 'Outputs').click();
    await page.locator('.artifact-json').waitFor();
    check((await page.getByTitle('pipeline/design/locked_outline.json').count()) >= 1, 'still reading it');
    await page.getByTitle('Close reader').click();
    await seeText(page, 'Select an artifact on the left to read it here.');
  } finally {
    await fake.stop();
  }
});

journey('pipeline: re-target the writer for chapter 2 from the Chat tab', async ({ page, backend, backendPath }) => {
  const { fake, run } = await openPipeline(page, backend, backendPath, 'Retarget');
  try {
    await run.start();
    await fake.script(script.wholeRun(2));
    for (let i = 0; i < 16; i++) await run.advance();
    check((await run.state()).status === 'complete', 'the run completed');
    await reopen(page);
    await seeText(page, 'Run complete');
    await tab(page, 'Chat').click();
    const steering = page.getByRole('complementary', { name: 'Steering' });
    await steering.getByText('Re-run a phase').waitFor();
    check((await steering.getByRole('combobox').first().inputValue()) === 'writer', 'writer is chosen first');
    await steering.getByRole('combobox').nth(1).selectOption({ label: 'Chapter 2' });
    await steering.getByRole('button', { name: 'Re-target run' }).click();
    await seeText(page, 'Re-targeted the run at writer (chapter 2). Click Run Next Phase in the Run tab to regenerate it.');
    await screenshot(page, 'pipeline-retarget');
    await tab(page, 'Run').click();
    await seeCurrentPhase(page, 'Prose writer (draft)');
    await seeText(page, 'Chapter 2');
    await fake.script([answer(prose(2))]);
    await runNext(page).click();
    await seeText(page, 'Phase output — writer');
    await seeCurrentPhase(page, 'Critics (show/voice/palette/continuity/naturalism)');
    const state = await run.state();
    check(state.current_unit_index === 1 && state.status === 'running', JSON.stringify(state));
  } finally {
    await fake.stop();
  }
});

journey('pipeline: the companion proposes a brief and "Apply to Brief" makes it the run\'s', async ({ page, backend, backendPath }) => {
  const { fake, run } = await openPipeline(page, backend, backendPath, 'Brief Change');
  try {
    await run.start('A summer book.');
    await reopen(page);
    await tab(page, 'Chat').click();
    await fake.script([answer({ reply: 'I would make it **quieter**.', suggested_instructions: 'A summer book, quieter and more interior.' })]);
    const box = page.getByLabel('Message to the pipeline companion');
    await box.fill('Make it quieter.');
    await box.press('Enter');
    await seeText(page, 'Suggested new creative brief');
    await seeText(page, 'model: ollama/writer');
    await page.getByRole('button', { name: 'Apply to Brief' }).click();
    await page.getByText(/^Applied — the creative brief is updated\./).waitFor();
    await seeText(page, 'A summer book, quieter and more interior.');
    check((await page.getByText('Suggested new creative brief').count()) === 0, 'the suggestion went');
    await screenshot(page, 'pipeline-brief');
    const state = await run.state();
    check(state.instructions === 'A summer book, quieter and more interior.', state.instructions);
    const sent = (await fake.chats())[0].body;
    check(sent.messages.at(-1).content === 'Make it quieter.', 'the message was sent last');
    // An advance with an empty instructions text keeps the applied brief.
    await tab(page, 'Run').click();
    await seeText(page, 'A summer book, quieter and more interior.');
  } finally {
    await fake.stop();
  }
});

journey('pipeline: cancel a running phase, run it again, and read the step log', async ({ page, backend, backendPath }) => {
  const { fake, run } = await openPipeline(page, backend, backendPath, 'Cancel Harbour');
  try {
    await run.start('A short book.');
    // The bible's first call stalls far longer than the journey waits.
    await fake.script([{ content: 'never delivered', delay_ms: 60_000 }]);
    await reopen(page);
    await seeCurrentPhase(page, 'Bible (concept / outline / format)');
    await runNext(page).click();
    const cancel = page.getByRole('button', { name: 'Cancel phase' });
    await cancel.waitFor();
    await poll(async () => (await run.state()).running_phase, (phase) => phase === 'bible', { what: 'the bible phase running' });
    await screenshot(page, 'pipeline-phase-running');
    await cancel.click();
    await poll(() => page.getByRole('alert').first().textContent(), (text) => text?.startsWith('You cancelled the Bible'), {
      what: 'the cancellation said',
    });
    await seeCurrentPhase(page, 'Bible (concept / outline / format)');
    const stopped = await run.state();
    check(stopped.running_phase === null && stopped.current_phase === 'bible', `state after cancel: ${JSON.stringify(stopped)}`);

    await fake.script(script.bible(2));
    await runNext(page).click();
    await seeText(page, 'Phase output — bible');
    await seeCurrentPhase(page, 'Voice selection');
    const log = page.getByRole('region', { name: 'Step log' });
    await poll(() => log.getByTestId('step-log-entry').allTextContents(), (entries) => entries.length === 2, { what: 'two steps in the log' });
    const entries = await log.getByTestId('step-log-entry').allTextContents();
    check(entries[0].startsWith('Bible (concept / outline / format)done'), `newest step: ${entries[0]}`);
    check(/tokens/.test(entries[0]), `the bible step's cost: ${entries[0]}`);
    check(entries[1].includes('cancelled') && entries[1].includes('You cancelled'), `cancelled step: ${entries[1]}`);
    await screenshot(page, 'pipeline-step-log');
  } finally {
    await fake.stop();
  }
});
