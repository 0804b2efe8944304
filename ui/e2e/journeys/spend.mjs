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

journey('spend: the scene-summaries run and a pipeline run show their estimate before they start', async ({ page, backend, backendPath }) => {
  const fake = await useFakeAi(backend, backendPath);
  try {
    const scenes = '# The Lighthouse\n\nMara climbs the stairs.\n\n---\n\nThe lamp is lit.\n';
    await openProjectWithChapter(page, backend, 'Harbour Light', scenes, 'The Lighthouse');
    // A model on this machine costs nothing; the assumption is in the tooltip.
    const estimate = page.locator('[data-estimate]', { hasText: 'about $0.00 with fake-model' });
    await estimate.waitFor();
    check((await estimate.getAttribute('title'))?.includes('one request a scene'), await estimate.getAttribute('title'));
    await screenshot(page, 'spend-scene-run-estimate');

    await page.getByText('Pipeline', { exact: true }).click();
    await seeText(page, 'Estimated for a whole run: about $0.00 with fake-model');
    await page.locator('[data-run-estimate]', { hasText: 'Assumes 12 chapters of 2500 words until the bible writes the outline' }).waitFor();
    await screenshot(page, 'spend-pipeline-estimate');
  } finally {
    await fake.stop();
  }
});
