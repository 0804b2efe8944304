// The Smart Advisor against the fake AI provider: a pass marks its issues in the chapter; the
// popover accepts (one undo step), ignores and revises them; a selection is reviewed alone; a pass
// with no subcategory sends nothing.
import { check, editorText, fileText, journey, poll, openProjectWithChapter, screenshot, seeText, typeInEditor, useFakeAi } from '../harness.mjs';

const CHAPTER =
  '# The Lighthouse\n\n' +
  'Mara climbed the the stairs slowly, one at a time.\n\n' +
  'The lamp room was very very cold and it was dark.\n\n' +
  'She lit the wick. The flame caught, and the sea below turned gold.\n';

/** A project with one chapter, its AI on the fake provider, opened in the page. */
async function setUp(page, backend, backendPath, title) {
  const fake = await useFakeAi(backend, backendPath);
  const { record, chapter, path } = await openProjectWithChapter(page, backend, title, CHAPTER, 'The Lighthouse');
  await seeText(page, 'Smart Advisor');
  return { record, chapter, fake, path };
}

const issue = (quote, category, suggestions, severity = 'problem') => ({
  quote,
  category,
  severity,
  explanation: `Look again at "${quote}".`,
  suggestions,
});

/** The next chat completion answers these issues. */
const answerIssues = (fake, issues) => fake.script([{ content: JSON.stringify({ issues }) }]);

const mark = (page, id) => page.locator(`.cm-issue-mark[data-issue-id="${id}"]`);
const popover = (page) => page.getByRole('dialog', { name: 'Issues here' });
const passRequests = async (fake) => (await fake.chats()).filter((c) => JSON.stringify(c.body).includes('<<<TEXT'));
const markCount = (page) => page.locator('.cm-issue-mark').count();

journey('advisor: a Readability pass marks issues; accept (and undo), ignore, revise with a modifier, save', async ({ page, backend, backendPath }) => {
  const { fake, path } = await setUp(page, backend, backendPath, 'Harbour Light');
  try {
    // The model copies loosely: doubled blanks and a curly apostrophe are repaired by the backend.
    await answerIssues(fake, [
      issue('climbed the the stairs', 'grammar', ['climbed the stairs']),
      issue('very  very cold', 'redundancy', ['bitterly cold']),
      issue('She lit the wick.', 'descriptive', ['She lit the wick with a shaking hand.']),
    ]);
    await seeText(page, 'full chapter');
    await page.getByRole('button', { name: 'Readability', exact: true }).click();
    await seeText(page, '3 issues');
    check((await markCount(page)) === 3, `three marks: ${await markCount(page)}`);
    check((await mark(page, 'readability-2').innerText()) === 'very very cold', await mark(page, 'readability-2').innerText());
    const sent = (await passRequests(fake))[0];
    const prompt = JSON.stringify(sent.body);
    check(prompt.includes('- grammar: ') && prompt.includes('- descriptive: '), 'all four subcategories asked for');
    check(prompt.includes('Mara climbed the the stairs slowly'), 'the chapter was sent');
    await screenshot(page, 'advisor-marks');

    // Accept: the passage changes in one step; Ctrl+Z brings it back.
    await mark(page, 'readability-1').click();
    await popover(page).waitFor();
    await seeText(page, '1 issue here');
    check((await popover(page).innerText()).includes('PROBLEM'), 'severity badge');
    await screenshot(page, 'advisor-popover');
    await popover(page).getByRole('button', { name: 'Accept' }).click();
    await poll(() => popover(page).count(), (n) => n === 0, { what: 'the popover to close' });
    await poll(() => editorText(page), (t) => t.includes('Mara climbed the stairs slowly'), { what: 'the accepted text' });
    await seeText(page, '2 issues');
    await seeText(page, 'Unsaved changes');
    await page.keyboard.press('Control+z');
    await poll(() => editorText(page), (t) => t.includes('climbed the the stairs'), { what: 'undo to bring the passage back' });
    await page.keyboard.press('Control+Shift+z');
    await poll(() => editorText(page), (t) => t.includes('Mara climbed the stairs slowly'), { what: 'redo' });

    // Ignore: the mark goes, the text stays.
    await mark(page, 'readability-2').click();
    await popover(page).getByRole('button', { name: 'Ignore' }).click();
    await poll(() => mark(page, 'readability-2').count(), (n) => n === 0, { what: 'the ignored mark to go' });
    await seeText(page, '1 issue');
    check((await editorText(page)).includes('very very cold'), 'ignoring left the text alone');

    // Revise with a modifier: the new suggestion shows as a difference, and Accept puts it in.
    await fake.script([{ content: JSON.stringify({ suggestion: 'She lit the wick.' + ' The smell of oil filled the room.' }) }]);
    await mark(page, 'readability-3').first().click();
    await popover(page).waitFor();
    check(await popover(page).getByRole('button', { name: 'Default' }).isDisabled(), 'Default waits for a revision');
    await popover(page).getByTitle('Sight, sound, smell, touch, or taste').click();
    await poll(() => popover(page).getByLabel('Suggested change').innerText(), (t) => t.includes('The smell of oil'), { what: 'the revised suggestion' });
    const revision = (await fake.chats()).at(-1);
    check(JSON.stringify(revision.body).includes('sees, hears, smells'), 'the modifier reached the model');
    check(await popover(page).getByRole('button', { name: 'Default' }).isEnabled(), 'Default restores the first suggestion');
    await screenshot(page, 'advisor-revised');
    await popover(page).getByRole('button', { name: 'Accept' }).click();
    await poll(() => editorText(page), (t) => t.includes('She lit the wick. The smell of oil filled the room. The flame caught'), { what: 'the revision in the text' });
    check((await markCount(page)) === 0, 'no marks left');
    check((await page.getByTitle('Clear all highlights').count()) === 0, 'no issue badge at 0');

    // The edits are ordinary unsaved edits: save, go elsewhere, come back.
    await page.keyboard.press('Control+s');
    const saved = await fileText(path, (t) => t.includes('The smell of oil'), 'the saved chapter');
    check(saved.includes('Mara climbed the stairs slowly') && saved.includes('very very cold'), saved);
    await page.getByRole('button', { name: 'Expand chapter' }).first().click();
    await page.getByTitle('AI-generated continuity brief for this chapter').click();
    await page.getByTitle('Back to the chapter editor').click();
    await page.locator('.cm-content').waitFor();
    await poll(() => editorText(page), (t) => t.includes('The smell of oil filled the room.'), { what: 'the saved text back in the editor' });
    await typeInEditor(page, '\nThe keeper slept.');
    await page.keyboard.press('Control+s');
    await fileText(path, (t) => t.includes('The smell of oil') && t.includes('The keeper slept.'), 'both edits on disk');
    await seeText(page, 'Smart Advisor');
  } finally {
    await fake.stop();
  }
});

journey('advisor: Accept never writes over typing in a mark or over an accepted change', async ({ page, backend, backendPath }) => {
  const { fake } = await setUp(page, backend, backendPath, 'Harbour Stack');
  try {
    await answerIssues(fake, [
      issue('climbed the the stairs', 'grammar', ['climbed the stairs']),
      issue('Mara climbed the the stairs slowly', 'clarity', ['Mara went up slowly']),
      issue('very very cold', 'redundancy', ['bitterly cold']),
    ]);
    await page.getByRole('button', { name: 'Readability', exact: true }).click();
    await seeText(page, '3 issues');

    // Two issues over the same words: accepting one takes the other with it.
    await mark(page, 'readability-1').click();
    await seeText(page, '2 issues here');
    await popover(page).getByRole('region', { name: 'Grammar' }).getByRole('button', { name: 'Accept' }).click();
    await poll(() => popover(page).count(), (n) => n === 0, { what: 'the popover to close with its last entry' });
    await poll(() => editorText(page), (t) => t.includes('Mara climbed the stairs slowly, one at a time.'), { what: 'the accepted text' });
    check((await markCount(page)) === 1, `only the unrelated mark is left: ${await markCount(page)}`);

    // Typing inside a mark: the popover shows the change and holds Accept.
    await mark(page, 'readability-3').first().click();
    await popover(page).waitFor();
    await page.keyboard.press('Escape');
    await poll(() => popover(page).count(), (n) => n === 0, { what: 'Escape to close the popover' });
    await page.keyboard.type('x');
    const typed = await editorText(page);
    check(/ver[a-z ]*x[a-z ]*cold/.test(typed) && !typed.includes('very very cold'), `typed inside the mark: ${typed}`);
    await mark(page, 'readability-3').first().click();
    await popover(page).waitFor();
    check((await popover(page).innerText()).includes('This passage has changed'), await popover(page).innerText());
    check(await popover(page).getByRole('button', { name: 'Accept' }).isDisabled(), 'Accept is held');
    await screenshot(page, 'advisor-changed-passage');
    await page.keyboard.press('Escape');
    check((await editorText(page)) === typed, 'nothing was replaced');
  } finally {
    await fake.stop();
  }
});

journey('advisor: a selection of five words or more is reviewed alone', async ({ page, backend, backendPath }) => {
  const { fake } = await setUp(page, backend, backendPath, 'Salt Spray');
  try {
    // Select the line "The lamp room was very very cold and it was dark." (11 words).
    await page.locator('.cm-line', { hasText: 'The lamp room' }).click();
    await page.keyboard.press('Home');
    await page.keyboard.press('Shift+End');
    await seeText(page, 'selection (11 words)');
    await answerIssues(fake, [issue('was very very cold', 'tone', ['was bitterly cold'])]);
    await page.getByRole('button', { name: 'Structure', exact: true }).click();
    await seeText(page, '1 issue');
    const sent = (await passRequests(fake))[0];
    const user = sent.body.messages.find((m) => m.role === 'user').content;
    check(user.includes('<<<TEXT\nThe lamp room was very very cold and it was dark.\nTEXT>>>'), user);
    check(user.includes('which the author selected'), 'told it is a selection');
    check((await mark(page, 'structure-1').innerText()) === 'was very very cold', 'the mark sits in the chapter');
    await page.getByRole('button', { name: 'Switch to light mode' }).click();
    await mark(page, 'structure-1').click();
    await popover(page).waitFor();
    await screenshot(page, 'advisor-light');
    await page.keyboard.press('Escape');
    await poll(() => popover(page).count(), (n) => n === 0, { what: 'Escape to close the popover' });

    // Marks live in the editor only: another view and back, and they are gone with the count.
    await page.getByRole('button', { name: 'Expand chapter' }).first().click();
    await page.getByTitle('AI-generated continuity brief for this chapter').click();
    await page.getByTitle('Back to the chapter editor').click();
    await page.locator('.cm-content').waitFor();
    check((await markCount(page)) === 0, 'no marks after the trip');
    check((await page.getByTitle('Clear all highlights').count()) === 0, 'no issue count after the trip');
  } finally {
    await fake.stop();
  }
});

journey('advisor: a pass with no subcategory says so and sends nothing', async ({ page, backend, backendPath }) => {
  const { fake } = await setUp(page, backend, backendPath, 'Empty Net');
  try {
    await page.getByRole('button', { name: 'Open subcategory menu' }).nth(1).click();
    await seeText(page, 'Look for');
    for (const label of ['Dialogue', 'POV', 'Tone', 'Character', 'Pacing']) {
      await page.getByRole('checkbox', { name: new RegExp(`^${label}`) }).uncheck();
    }
    await page.mouse.click(5, 860); // a press outside the bar closes the menu
    await poll(() => page.getByText('Look for').count(), (n) => n === 0, { what: 'the menu to close' });
    await page.getByRole('button', { name: 'Structure', exact: true }).click();
    await seeText(page, 'Pick at least one subcategory before running this pass.');
    check((await fake.chats()).length === 0, 'no request was made');
    const stored = await page.evaluate(() => localStorage.getItem('tessaly.advisor.structure.subs'));
    check(stored === '[]', `stored: ${stored}`);
  } finally {
    await fake.stop();
  }
});

journey('advisor: a passage near the bottom of the window scrolls to the top once and the popover opens below it', async ({ page, backend, backendPath }) => {
  const { fake } = await setUp(page, backend, backendPath, 'Long Watch');
  try {
    const paragraphs = Array.from({ length: 30 }, (_, i) => `Paragraph ${i + 1} of the long watch, when the lamp burned low.`);
    const text = `# The Lighthouse\n\n${paragraphs.join('\n\n')}\n`;
    const content = page.locator('.cm-content');
    await content.click();
    await page.keyboard.press('Control+a');
    await page.keyboard.insertText(text);
    await page.keyboard.press('Control+s');
    await seeText(page, 'Saved');
    await page.keyboard.press('Control+Home');
    await answerIssues(
      fake,
      paragraphs.map((p) => issue(p, 'clarity', [p.replace('long watch', 'longest watch')])),
    );
    await page.getByRole('button', { name: 'Readability', exact: true }).click();
    await seeText(page, '30 issues');
    // The lowest mark that is fully drawn in the window.
    const target = await page.locator('.cm-issue-mark').evaluateAll((marks) => {
      const inView = marks.filter((m) => m.getBoundingClientRect().bottom < window.innerHeight - 12);
      return inView.at(-1).getAttribute('data-issue-id');
    });
    await mark(page, target).click();
    await popover(page).waitFor();
    await poll(() => popover(page).evaluate((node) => getComputedStyle(node).opacity), (o) => o === '1', { what: 'the popover to fade in' });
    const passage = await mark(page, target).boundingBox();
    const box = await popover(page).boundingBox();
    check(passage.y < 300, `the passage was scrolled to the top: ${passage.y}`);
    check(box.y >= passage.y + passage.height, `the popover is below the passage: ${JSON.stringify([box, passage])}`);
    await screenshot(page, 'advisor-scrolled');
  } finally {
    await fake.stop();
  }
});

journey('advisor: Context reviews against a profile attached from the bar, without its hidden traits', async ({ page, backend, backendPath }) => {
  const { fake, record } = await setUp(page, backend, backendPath, 'Keeper Light');
  try {
    const folder = { folder_path: record.root_path };
    const kael = await backend.api('POST', '/api/profiles/create', { ...folder, type: 'character', name: 'Kael', role: 'keeper' });
    kael.full_ai_summary = 'The lighthouse keeper, who never lets the lamp room go cold.';
    kael.sections.personality_traits.trait_blocks = [
      { id: 'b1', trait: 'Careful', description: 'keeps the lamp room warm', importance: 'core' },
      { id: 'b2', trait: 'Secret heir', description: 'is the lost king of Ember', importance: 'hidden' },
    ];
    await backend.api('POST', '/api/profiles/save', { ...folder, filename: kael.filename, profile: kael });

    await page.getByRole('button', { name: 'Context help' }).click();
    await seeText(page, 'Context needs profiles');
    await page.getByRole('button', { name: 'Attach Profiles' }).click();
    await page.getByTitle('Suggested: Kael (click to attach)').click();
    await seeText(page, 'Attach: Kael');
    await page.getByRole('button', { name: 'Attach', exact: true }).click();
    await seeText(page, '1 profile');
    check((await page.getByText('Attach Profiles', { exact: true }).count()) === 0, 'the bar counts the attached profile');

    await answerIssues(fake, [issue('The lamp room was very very cold', 'character_consistency', ['The lamp room was warm, as Kael kept it'])]);
    await page.getByRole('button', { name: 'Context', exact: true }).click();
    await seeText(page, '1 issue');
    check((await page.locator('.cm-issue-mark.cm-issue-context').count()) === 1, 'a context mark');
    const pass = (await passRequests(fake))[0].body.messages.find((m) => m.role === 'user').content;
    check(pass.includes('--- Character: Kael ---') && pass.includes('keeps the lamp room warm'), 'the profile went with the pass');
    check(!pass.includes('lost king of Ember'), 'the hidden trait stayed home');

    await fake.script([{ content: JSON.stringify({ suggestion: 'The lamp room was warm; Kael had seen to it' }) }]);
    await page.locator('.cm-issue-mark').first().click();
    await popover(page).waitFor();
    await seeText(page, 'Character Consistency');
    await popover(page).getByRole('button', { name: 'Rewrite' }).click();
    await poll(() => popover(page).getByLabel('Suggested change').innerText(), (t) => t.includes('Kael had seen'), { what: 'the revision' });
    const revision = (await fake.chats()).at(-1).body.messages.find((m) => m.role === 'user').content;
    check(revision.includes('keeps the lamp room warm') && !revision.includes('lost king'), 'the revision carried the profile without its secret');
    await screenshot(page, 'advisor-context');
  } finally {
    await fake.stop();
  }
});
