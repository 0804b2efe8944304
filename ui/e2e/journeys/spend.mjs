// What AI costs: an advisor pass ends with its cost line, and Project Settings shows the month's
// spend from the book's ledger.
import { check, journey, openProjectWithChapter, screenshot, seeText, useFakeAi } from '../harness.mjs';

const CHAPTER = '# The Lighthouse\n\nMara climbed the the stairs slowly.\n';

journey('spend: a pass shows what it cost, and Project Settings shows the month', async ({ page, backend, backendPath }) => {
  const fake = await useFakeAi(backend, backendPath);
  try {
    await openProjectWithChapter(page, backend, 'Harbour Light', CHAPTER, 'The Lighthouse');
    await seeText(page, 'Smart Advisor');
    await fake.script([
      {
        content: JSON.stringify({ issues: [{ quote: 'climbed the the stairs', category: 'grammar', severity: 'problem', explanation: 'Doubled word.', suggestions: ['climbed the stairs'] }] }),
        prompt_tokens: 1200,
        completion_tokens: 80,
      },
    ]);
    await page.getByRole('button', { name: 'Readability', exact: true }).click();
    await seeText(page, '1 issue');
    // The fake provider runs on this machine: its calls cost nothing.
    await seeText(page, 'Advisor pass: 1,200 + 80 tokens · $0.00');
    await screenshot(page, 'spend-cost-line');

    await page.getByTitle('Project settings').click();
    const spend = page.getByTestId('project-spend');
    await spend.waitFor();
    const text = await spend.innerText();
    check(text.includes('This month: $0.00') && text.includes('(1 calls)'), text);
    check(text.includes('advisor_pass'), `by feature: ${text}`);
    await screenshot(page, 'spend-project-settings');
  } finally {
    await fake.stop();
  }
});
