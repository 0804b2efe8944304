// The project home: create, series, open by path, switch, forget, and a backend that went away.
import { existsSync } from 'node:fs';
import { mkdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { answerNextDialog, check, journey, poll, screenshot, seeText } from '../harness.mjs';

/** The navigator's project title (the switcher button). */
const switcher = (page) => page.getByTitle('Switch to a different project');

async function createThroughForm(page, title) {
  await page.getByTitle('Long-form fiction with subplots and worldbuilding.').click();
  await seeText(page, 'New Novel');
  await page.getByPlaceholder('e.g. The Ember Chronicles').fill(title);
}

journey('create a project', async ({ page, backend }) => {
  await seeText(page, 'No recent projects yet.');
  await screenshot(page, 'home');
  await createThroughForm(page, 'The Glass Harbour');
  await page.getByPlaceholder('A short description of your story').fill('A lighthouse keeper and a drowned city.');
  await page.getByPlaceholder('e.g. The Ember Chronicles').press('Enter');
  await poll(() => switcher(page).textContent(), (text) => text?.includes('The Glass Harbour'), { what: 'the project to open' });
  const [entry] = await backend.api('GET', '/api/projects/recent');
  check(entry.title === 'The Glass Harbour', `recent entry: ${JSON.stringify(entry)}`);
  const meta = JSON.parse(await readFile(join(entry.root_path, 'project.json'), 'utf8'));
  check(meta.description === 'A lighthouse keeper and a drowned city.', `project.json: ${JSON.stringify(meta)}`);
  check(entry.root_path.startsWith(join(backend.home, 'Documents', 'Tessaly')), `created under the vault: ${entry.root_path}`);
});

journey('create the first book of a series, then add a second from the series browser', async ({ page, backend }) => {
  await createThroughForm(page, 'Ashfall');
  await page.getByText('Make this a series', { exact: true }).click();
  const create = page.getByRole('button', { name: 'Create', exact: true });
  check(await create.isDisabled(), 'Create waits for a series name');
  // Enter in the title does not create while the series box is ticked.
  await page.getByPlaceholder('e.g. The Ember Chronicles').press('Enter');
  await page.getByPlaceholder('e.g. The Ember Throne Saga').fill('The Ember Throne Saga');
  await page.getByPlaceholder('e.g. epic fantasy').fill('epic fantasy');
  await page.getByLabel('Content Mode').selectOption('mature');
  await create.click();
  await poll(() => switcher(page).textContent(), (text) => text?.includes('Ashfall'), { what: 'the first book to open' });

  const [first] = await backend.api('GET', '/api/projects/recent');
  check(first.series_name === 'The Ember Throne Saga', `series name on the recent entry: ${JSON.stringify(first)}`);
  const meta = JSON.parse(await readFile(join(first.root_path, 'project.json'), 'utf8'));
  check(meta.series_path && existsSync(join(meta.series_path, 'series.json')), `series folder: ${meta.series_path}`);

  await page.getByRole('button', { name: '← Main Menu' }).click();
  const asked = answerNextDialog(page, (dialog) => dialog.accept(meta.series_path));
  await page.getByRole('button', { name: 'Open Project' }).click();
  await asked;
  await seeText(page, 'The Ember Throne Saga');
  await seeText(page, 'Books in this series');
  await page.getByRole('button', { name: '+ Add a new book to this series' }).click();
  await seeText(page, 'New Book in The Ember Throne Saga');
  await seeText(page, "Pick the kind of book you're starting.");
  await page.getByTitle('Compressed three-act, single POV, tight focus.').click();
  await page.getByRole('button', { name: 'change' }).waitFor();
  await page.getByPlaceholder('e.g. The Ashen Crown').fill('Emberfall');
  await page.getByPlaceholder('e.g. The Ashen Crown').press('Enter');
  await poll(() => switcher(page).textContent(), (text) => text?.includes('Emberfall'), { what: 'the second book to open' });

  const recent = await backend.api('GET', '/api/projects/recent');
  const books = recent.filter((entry) => entry.series_name === 'The Ember Throne Saga').map((entry) => entry.title);
  check(books.includes('Ashfall') && books.includes('Emberfall'), `both books in the series: ${JSON.stringify(recent)}`);
});

journey('open a folder by path, and refuse a folder that is no project', async ({ page, backend }) => {
  const record = await backend.api('POST', '/api/projects/create', {
    folder_path: '',
    title: 'Salt Roads',
    description: '',
    story_type: 'novella',
  });
  const stray = join(backend.home, 'just-a-folder');
  await mkdir(stray);
  let asked = answerNextDialog(page, (dialog) => dialog.accept(stray));
  await page.getByRole('button', { name: 'Open Project' }).click();
  const question = await asked;
  check(question.type === 'prompt' && question.message.startsWith('Choose a project or series folder'), question.message);
  await seeText(page, "Error: This folder doesn't look like a Tessaly project or series.");
  await seeText(page, 'Make sure the Tessaly backend is running on port 8000.');

  asked = answerNextDialog(page, (dialog) => dialog.accept(record.root_path));
  await page.getByRole('button', { name: 'Open Project' }).click();
  await asked;
  await poll(() => switcher(page).textContent(), (text) => text?.includes('Salt Roads'), { what: 'the project to open' });
});

journey('switch projects from the switcher', async ({ page, backend }) => {
  for (const title of ['North Light', 'South Wind']) {
    await backend.api('POST', '/api/projects/create', { folder_path: '', title, description: '', story_type: 'novel' });
  }
  await page.reload();
  await page.getByTitle('Open North Light').click();
  await poll(() => switcher(page).textContent(), (text) => text?.includes('North Light'), { what: 'North Light' });
  await switcher(page).click();
  await page.getByRole('menuitem', { name: 'South Wind' }).click();
  await poll(() => switcher(page).textContent(), (text) => text?.includes('South Wind'), { what: 'South Wind' });
  await switcher(page).click();
  await page.getByRole('menuitem', { name: 'Back to Dashboard' }).click();
  await seeText(page, 'Recent Projects');
});

journey('forget a recent project; the folder stays', async ({ page, backend }) => {
  const record = await backend.api('POST', '/api/projects/create', {
    folder_path: '',
    title: 'Paper Moons',
    description: '',
    story_type: 'short_story',
  });
  await page.reload();
  await seeText(page, 'Paper Moons');
  const asked = answerNextDialog(page, (dialog) => dialog.accept());
  await page.getByRole('button', { name: 'Remove from recent list' }).click();
  const question = await asked;
  check(question.message.startsWith('Remove this project from the recent list?\n\nThis does NOT delete'), question.message);
  await seeText(page, 'No recent projects yet.');
  check(existsSync(join(record.root_path, 'project.json')), 'the folder is still on disk');
  const recent = await backend.api('GET', '/api/projects/recent');
  check(recent.length === 0, `recent list after forgetting: ${JSON.stringify(recent)}`);
});

journey('the backend stopped: the home screen shows the error box', async ({ page, backend }) => {
  await seeText(page, 'Recent Projects');
  await backend.stop();
  await createThroughForm(page, 'Lost Signal');
  await page.getByRole('button', { name: 'Create', exact: true }).click();
  const alert = page.getByRole('alert');
  await alert.waitFor();
  const text = await alert.innerText();
  check(/^Error: \S/.test(text), `error box: ${text}`);
  await seeText(page, 'Make sure the Tessaly backend is running on port 8000.');
});
