// Reader mode: opening the manuscript as a book, turning spreads with the keys, the scroll
// layout (remembered), the in-text search; and the timings of a 200,000-word manuscript.
import { check, journey, openProjectWithChapters, poll, prose, screenshot, seeText } from '../harness.mjs';

const pages = (page) => page.getByTestId('reader-pages').innerText();

journey('reader mode opens, turns pages with the keys, switches to scroll and searches', async ({ page, backend }) => {
  await openProjectWithChapters(page, backend, 'Long Harbour', {
    '01-arrival.md': `# Arrival\n\n${prose(2500, 1)}\n\nThe Harbourmaster waved.`,
    '02-bells.md': `# Bells\n\n${prose(2500, 2)}\n\n---\n\nThe harbourmaster slept.`,
    '03-end.md': `# The End\n\n#### not a heading\n\n${prose(300, 3)}`,
  });
  await page.getByRole('button', { name: 'Reader Mode' }).click();
  await seeText(page, 'Arrival (1 / 3)');
  const first = await pages(page);
  check(first.startsWith('1–2 / '), `first spread: ${first}`);
  const total = Number(first.split(' / ')[1]);
  check(total >= 6, `several spreads: ${first}`);
  await screenshot(page, 'reader-pages');

  await page.keyboard.press('ArrowRight');
  await poll(() => pages(page), (text) => text.startsWith('3–4 /'), { what: 'the second spread' });
  await page.keyboard.press('PageDown');
  await poll(() => pages(page), (text) => text.startsWith('5–6 /'), { what: 'the third spread' });
  await page.keyboard.press('ArrowLeft');
  await poll(() => pages(page), (text) => text.startsWith('3–4 /'), { what: 'back one spread' });
  check((await page.getByText('Arrival (1 / 3)').count()) === 1, 'turning spreads keeps the chapter');

  await page.getByRole('navigation', { name: 'Chapters' }).getByRole('button', { name: 'The End' }).click();
  await seeText(page, 'The End (3 / 3)');
  check((await pages(page)) === `${total - 1}–${total} / ${total}`, `the last chapter starts on the last spread: ${await pages(page)}`);
  await seeText(page, '#### not a heading');

  await page.keyboard.press('Control+f');
  await page.getByPlaceholder('Search...').fill('harbourmaster');
  await page.keyboard.press('Enter');
  await seeText(page, '1 / 2');
  check((await page.locator('mark.reader-match').count()) === 2, 'both written forms are highlighted');
  check((await pages(page)).startsWith('1–2 /') === false || total <= 2, 'moved to the spread of the first match');
  await page.keyboard.press('Enter');
  await seeText(page, '2 / 2');
  await page.keyboard.press('Shift+Enter');
  await seeText(page, '1 / 2');
  await screenshot(page, 'reader-search');
  await page.keyboard.press('Escape');
  await poll(() => page.locator('mark.reader-match').count(), (n) => n === 0, { what: 'highlights to go' });

  await page.getByRole('button', { name: 'Scroll' }).click();
  await seeText(page, 'Scroll mode — 3 chapters');
  await page.getByTitle('Toggle theme').click();
  await screenshot(page, 'reader-scroll-light');
  await page.keyboard.press('Escape');
  await poll(() => page.getByRole('dialog', { name: 'Reader mode' }).count(), (n) => n === 0, { what: 'the reader to close' });

  await page.getByRole('button', { name: 'Reader Mode' }).click();
  await seeText(page, 'Scroll mode — 3 chapters');
});

journey('reader mode timings for a 200,000-word manuscript (first spread, page turn)', async ({ page, backend }) => {
  const chapters = {};
  for (let n = 1; n <= 40; n++) chapters[`${String(n).padStart(2, '0')}-part.md`] = `# Part ${n}\n\n${prose(5000, n)}`;
  await openProjectWithChapters(page, backend, 'Big Book', chapters);
  await page.getByRole('button', { name: 'Reader Mode' }).waitFor();
  const opened = await page.evaluate(async () => {
    const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    // The first spread counts as shown at the start of the frame that draws it.
    const drawn = new Promise((done) => {
      const watch = new MutationObserver(() => {
        if (!document.querySelector('[data-testid=reader-pages]')) return;
        watch.disconnect();
        requestAnimationFrame(() => done(performance.now()));
      });
      watch.observe(document.body, { childList: true, subtree: true });
    });
    const start = performance.now();
    document.querySelector('button[title="Read the full manuscript in Reader Mode"]').click();
    const firstSpread = (await drawn) - start;
    while (document.querySelector('[data-testid=reader-area]')?.getAttribute('aria-busy') !== 'false') await frame();
    await frame();
    return { firstSpread, laidOut: performance.now() - start };
  });
  const turns = await page.evaluate(async () => {
    const frame = () => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
    const times = [];
    for (let i = 0; i < 20; i++) {
      const start = performance.now();
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
      await frame();
      times.push(performance.now() - start);
    }
    return times.sort((a, b) => a - b);
  });
  const spread = await pages(page);
  check(spread.startsWith('41–42 /'), `twenty turns: ${spread}`);
  console.log(
    `      timing: 200,000 words, ${spread.split(' / ')[1]} pages: first spread ${opened.firstSpread.toFixed(0)} ms, ` +
      `every page laid out ${opened.laidOut.toFixed(0)} ms; ` +
      `page turn median ${turns[10].toFixed(1)} ms, slowest ${turns[19].toFixed(1)} ms`,
  );
});
