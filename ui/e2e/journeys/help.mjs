// The help assistant against the real backend: the guide's own answer with no model configured,
// an AI answer through the fake provider, and where the assistant is (and is not) offered.
import { check, journey, noText, poll, screenshot, seeText, startFakeProvider } from '../harness.mjs';

async function openFreshProject(page, backend, title) {
  await backend.api('POST', '/api/projects/create', { folder_path: '', title, description: '', story_type: 'novel' });
  await page.reload();
  await page.getByTitle(`Open ${title}`).click();
  await page.getByTitle('Switch to a different project').waitFor();
}

async function ask(page, question) {
  const panel = page.getByRole('region', { name: 'Help Assistant' });
  if (!(await panel.isVisible())) await page.getByRole('button', { name: 'Help', exact: true }).click();
  await panel.getByRole('textbox', { name: 'Question' }).fill(question);
  await page.keyboard.press('Enter');
  return panel;
}

/** The transcript's messages, in order. */
const messages = (panel) => panel.locator('[data-message]').allInnerTexts();

journey('help: with no model configured the guide answers, quoting its sections', async ({ page, backend }) => {
  await seeText(page, 'Recent Projects');
  check((await page.getByRole('button', { name: 'Help', exact: true }).count()) === 0, 'no help button on the project home');

  await openFreshProject(page, backend, 'Quiet Harbour');
  const panel = await ask(page, 'How do I export my book as EPUB?');
  const [question, answer] = await poll(() => messages(panel), (m) => m.length === 2, { what: 'the answer' });
  check(question === 'How do I export my book as EPUB?', `question: ${question}`);
  check(answer.startsWith('From the Tessaly guide:'), `answer: ${answer}`);
  check(answer.includes('Export › Formats') && answer.includes('EPUB'), 'quotes the export section with its title');
  check(answer.includes('an AI answer needs a configured model'), 'says why no AI answered');
  check(!answer.includes('Error:'), 'no error for a missing key');
  await screenshot(page, 'help-guide-answer');

  // Closing keeps the conversation; leaving the working layout ends it.
  await panel.getByRole('button', { name: 'Close help' }).click();
  await page.getByRole('button', { name: 'Help', exact: true }).click();
  check((await messages(panel)).length === 2, 'the transcript is kept while closed');
  await page.getByRole('button', { name: /Main Menu/ }).click();
  await seeText(page, 'Recent Projects');
  await page.getByTitle('Open Quiet Harbour').click();
  await page.getByRole('button', { name: 'Help', exact: true }).click();
  await seeText(page, 'Ask me anything about Tessaly Studio!');
});

journey('help: with the fake provider the model answers from the guide sections', async ({ page, backend, backendPath }) => {
  const fake = await startFakeProvider(backendPath);
  try {
    await backend.api('PUT', '/api/settings', {
      providers: [{ id: 'ollama', label: 'Fake', base_url: fake.baseUrl, models: ['helper'] }],
      default_model: 'ollama/helper',
    });
    await fake.script([{ content: 'Open Export in the header, choose EPUB, then click Full Manuscript.' }]);
    await openFreshProject(page, backend, 'Salt Lines');

    const panel = await ask(page, 'How do I export my book as EPUB?');
    await seeText(page, 'Open Export in the header, choose EPUB, then click Full Manuscript.');
    await noText(page, 'Thinking...');
    const chats = await fake.chats();
    check(chats.length === 1, `one AI request, got ${chats.length}`);
    const [system, question] = [chats[0].body.messages[0], chats[0].body.messages.at(-1)];
    check(system.role === 'system' && system.content.includes('=== Export › Formats ==='), 'grounded in the export section');
    check(question.content === 'How do I export my book as EPUB?', 'the question goes last');

    // A follow-up carries the conversation so far.
    await fake.script([{ content: 'Yes: .MD and .TXT can include notes.' }]);
    await ask(page, 'Can it include my notes?');
    await seeText(page, 'Yes: .MD and .TXT can include notes.');
    const second = (await fake.chats())[1].body.messages;
    check(second.length === 4 && second[1].role === 'user' && second[2].role === 'assistant', JSON.stringify(second.map((m) => m.role)));
    check((await messages(panel)).length === 4, 'four messages in the transcript');
  } finally {
    await fake.stop();
  }
});
