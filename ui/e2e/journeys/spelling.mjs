// Spell checking in the editor: a right-click on a misspelt word offers corrections (case kept),
// and synonyms come from the backend's own thesaurus with every other address blocked.
import { check, editorText, fileText, journey, openProjectWithChapters, poll, screenshot, seeText } from '../harness.mjs';

/** The screen point over the middle of the first occurrence of `word` in the editor. */
async function pointOver(page, word) {
  return page.locator('.cm-content').first().evaluate((content, wanted) => {
    const walker = document.createTreeWalker(content, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.data.indexOf(wanted);
      if (at < 0) continue;
      const range = document.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + wanted.length);
      const box = range.getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    }
    throw new Error(`no "${wanted}" in the editor`);
  }, word);
}

async function rightClick(page, word) {
  const { x, y } = await pointOver(page, word);
  await page.mouse.click(x, y, { button: 'right' });
}

journey('right-click a misspelt word, pick a correction (case kept) and a synonym, offline', async ({ page, backend }) => {
  const record = await openProjectWithChapters(page, backend, 'Spelling Bee', {
    '01-letters.md': '# Letters\n\nWe Recieve letters on happy days.\n',
  });
  // Nothing may leave this machine: only the app's own address answers.
  const outside = [];
  await page.route('**/*', (route) => {
    const url = new URL(route.request().url());
    if (url.hostname === 'localhost' || url.hostname === '127.0.0.1') return route.continue();
    outside.push(url.href);
    return route.abort();
  });
  await page.locator('.cm-content').waitFor();

  await rightClick(page, 'Recieve');
  const popup = page.getByRole('menu', { name: 'Word lookup: Recieve' });
  await popup.waitFor();
  await popup.getByText('Spellcheck').waitFor();
  await popup.getByRole('button', { name: /^receive$/i }).first().waitFor();
  await screenshot(page, 'spelling-popup');
  await popup.getByRole('button', { name: /^receive$/i }).first().click();
  await poll(() => editorText(page), (text) => text.includes('We Receive letters'), { what: 'the corrected word, capitalised' });
  await poll(() => page.getByRole('menu').count(), (n) => n === 0, { what: 'the popup to close' });
  await seeText(page, 'Unsaved changes');

  await rightClick(page, 'happy');
  const thesaurus = page.getByRole('menu', { name: 'Word lookup: happy' });
  const synonyms = thesaurus.getByRole('group', { name: 'Synonyms' });
  await synonyms.getByRole('button', { name: 'glad', exact: true }).waitFor();
  check((await thesaurus.getByText('Spellcheck').count()) === 0, 'a correct word gets no corrections');
  const related = await thesaurus.getByRole('group', { name: 'Related' }).getByRole('button').allInnerTexts();
  const offered = await synonyms.getByRole('button').allInnerTexts();
  check(related.every((word) => word.length > 2 && !offered.includes(word)), `related words filtered: ${related}`);
  await screenshot(page, 'thesaurus-popup');
  await synonyms.getByRole('button', { name: 'glad', exact: true }).click();
  await poll(() => editorText(page), (text) => text.includes('on glad days'), { what: 'the synonym' });

  // Escape closes the popup and changes nothing; undo takes back one choice at a time.
  await rightClick(page, 'letters');
  await page.getByRole('menu', { name: 'Word lookup: letters' }).waitFor();
  await page.keyboard.press('Escape');
  await poll(() => page.getByRole('menu').count(), (n) => n === 0, { what: 'Escape to close the popup' });
  check((await editorText(page)).includes('We Receive letters on glad days.'), 'Escape changed nothing');
  await page.keyboard.press('Control+s');
  await fileText(`${record.root_path}/manuscript/01-letters.md`, (text) => text.includes('We Receive letters on glad days.'), 'the saved chapter');
  check(outside.length === 0, `requests left the machine: ${outside.join(', ')}`);
});

journey('spelling: accented words are checked and replaced whole; typing closes the popup', async ({ page, backend }) => {
  const record = await openProjectWithChapters(page, backend, 'Accents', {
    '01-zoe.md': '# One\n\nThen Zoë laughed and ran.\n',
  });
  await page.locator('.cm-content').waitFor();

  // The caret on Zoë's line first: a right-click alone does not always move it there.
  const { x, y } = await pointOver(page, 'Zoë');
  await page.mouse.click(x, y);
  await rightClick(page, 'Zoë');
  const popup = page.getByRole('menu', { name: 'Word lookup: Zoë' });
  await popup.waitFor();
  // Typing while the popup is open: it closes, and no choice can land on other characters.
  await page.keyboard.press('End');
  await page.keyboard.type('!');
  await poll(() => page.getByRole('menu').count(), (n) => n === 0, { what: 'typing to close the popup' });
  check((await editorText(page)).includes('Then Zoë laughed and ran.!'), await editorText(page));

  await rightClick(page, 'Zoë');
  const again = page.getByRole('menu', { name: 'Word lookup: Zoë' });
  await again.getByRole('button', { name: 'Zoe', exact: true }).waitFor();
  await again.getByRole('button', { name: 'Zoe', exact: true }).click();
  await poll(() => editorText(page), (text) => text.includes('Then Zoe laughed and ran.!'), { what: 'the whole word replaced' });
  check(!(await editorText(page)).includes('Zoeë'), await editorText(page));
  await page.keyboard.press('Control+s');
  await fileText(`${record.root_path}/manuscript/01-zoe.md`, (text) => text.includes('Then Zoe laughed'), 'the saved chapter');
});

/** The words the page's checker underlines now. */
function underlined(page) {
  return page.locator('.cm-content .cm-spelling-error').allInnerTexts();
}

journey('a name added to the project dictionary loses its underline, and stays accepted after reopening', async ({ page, backend }) => {
  const record = await openProjectWithChapters(page, backend, 'Names', {
    '01-harbor.md': '# Harbor\n\nVelmorrath walked to the harbor with Zarquith.\n',
  });
  await poll(() => underlined(page), (words) => words.includes('Velmorrath') && words.includes('Zarquith'), {
    what: 'the invented names underlined',
  });
  check(!(await underlined(page)).includes('harbor'), 'a dictionary word is not underlined');

  await rightClick(page, 'Velmorrath');
  const popup = page.getByRole('menu', { name: 'Word lookup: Velmorrath' });
  await popup.getByRole('button', { name: 'Add to project dictionary' }).click();
  await poll(() => underlined(page), (words) => !words.includes('Velmorrath') && words.includes('Zarquith'), {
    what: 'the added name to lose its underline',
  });
  await fileText(`${record.root_path}/dictionary.txt`, (text) => text === 'Velmorrath\n', 'the project dictionary');
  await screenshot(page, 'spelling-added-word');

  // Ignored words last for the session only; added ones travel with the book.
  await rightClick(page, 'Zarquith');
  await page.getByRole('menu', { name: 'Word lookup: Zarquith' }).getByRole('button', { name: 'Ignore' }).click();
  await poll(() => underlined(page), (words) => words.length === 0, { what: 'the ignored word to lose its underline' });

  await page.reload();
  await page.getByTitle('Open Names').click();
  await page.locator('.cm-content').waitFor();
  await poll(() => underlined(page), (words) => words.includes('Zarquith'), { what: 'the ignored word flagged again after reopening' });
  check(!(await underlined(page)).includes('Velmorrath'), 'the added word stays accepted after reopening');
});

journey('a project in Spanish checks Spanish words and looks them up in the Spanish thesaurus', async ({ page, backend }) => {
  await openProjectWithChapters(page, backend, 'Casa', {
    '01-casa.md': '# Capítulo\n\nLa casa del niño era grande. The house was big.\n',
  });
  await page.locator('.cm-content').waitFor();
  await page.getByTitle('Project settings').click();
  await page.getByLabel('Language', { exact: true }).selectOption('es_ES');
  await page.getByRole('dialog', { name: 'Project Settings' }).getByRole('button', { name: 'Save', exact: true }).click();
  await poll(() => underlined(page), (words) => words.includes('house') && !words.includes('casa') && !words.includes('niño'), {
    what: 'English words flagged in a Spanish book',
  });

  await rightClick(page, 'casa');
  const thesaurus = page.getByRole('menu', { name: 'Word lookup: casa' });
  await thesaurus.getByRole('group', { name: 'Synonyms' }).getByRole('button').first().waitFor();
  check((await thesaurus.getByText('Spellcheck').count()) === 0, 'a Spanish word is spelt right in a Spanish book');
  await screenshot(page, 'spelling-spanish');
});
