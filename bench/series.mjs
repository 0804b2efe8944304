// The writing loop at the scale of a career: a series of ten books (2,000,000 words in 2,000
// chapters, the largest book 500,000 words in 400 chapters) and 500 character profiles in that
// book, each figure beside its reference in the same run:
//   opening the largest book until its navigator is drawn, beside opening a 3-chapter book;
//   finding a name in every book of the series, beside `rg -F -c` over the series folder;
//   EPUB and DOCX of the largest book, beside pandoc on the same Markdown;
//   the progress panel's two requests for the largest book; listing its 500 profiles.
//   node bench/series.mjs build
import { spawnSync } from 'node:child_process';
import { mkdir, writeFile } from 'node:fs/promises';
import { join, resolve } from 'node:path';
import { launchBrowser, newContext, openApp, startBackend } from '../ui/e2e/harness.mjs';
import { makeProse, median, timed } from './support.mjs';

const BOOKS = 10;
const CHAPTERS = 2000;
const WORDS = 2_000_000;
const LARGEST_CHAPTERS = 400;
const LARGEST_WORDS = 500_000;
const PROFILES = 500;
const NAME = 'Marlowe';

const build = resolve(process.argv[2] ?? 'build');
const backend = await startBackend({ backendPath: join(build, 'bin/tessaly-backend') });
const browser = await launchBrowser();

const chapterFile = (n) => `${String(n).padStart(3, '0')}-chapter-${n}.md`;

/** Writes `count` chapters of `words` words each straight into the book's manuscript folder. */
async function writeChapters(root, count, words, seed) {
  const texts = [];
  for (let n = 1; n <= count; n++) {
    const text = `# Chapter ${n}\n\n${makeProse(words, seed * 10_000 + n, NAME)}`;
    await writeFile(join(root, 'manuscript', chapterFile(n)), text);
    texts.push(text);
  }
  return texts;
}

/** Times opening a book from the home screen until the row of its last chapter is drawn. */
async function openTimes(page, title, lastChapter, runs) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    await page.goto(backend.url);
    const open = page.getByTitle(`Open ${title}`, { exact: true });
    await open.waitFor();
    const started = Date.now();
    await open.click();
    await page.locator(`[title^="Open ${lastChapter} "]`).waitFor({ state: 'attached', timeout: 60_000 });
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    times.push(Date.now() - started);
  }
  return median(times);
}

const ratioLine = (figure, ms, referenceName, referenceMs, goal) => {
  const ratio = ms / referenceMs;
  return `${figure}: ${ms.toFixed(0)} ms against ${referenceName} ${referenceMs.toFixed(0)} ms = ${ratio.toFixed(2)}× (goal ≤ ${goal}×: ${ratio <= goal ? 'met' : 'NOT met'})`;
};
const fasterLine = (figure, ms, referenceName, referenceMs, goal) => {
  const faster = referenceMs / ms;
  return `${figure}: ${ms.toFixed(0)} ms against ${referenceName} ${referenceMs.toFixed(0)} ms = ${faster.toFixed(1)}× faster (goal ≥ ${goal}× faster: ${faster >= goal ? 'met' : 'NOT met'})`;
};
const limitLine = (figure, ms, limit) => `${figure}: ${ms.toFixed(1)} ms (goal < ${limit} ms: ${ms < limit ? 'met' : 'NOT met'})`;

/** Exports the book; after pandoc's long run the client may reuse a connection the service has
 *  already closed (it keeps idle ones for a second), so a connection closed unanswered is retried. */
async function exportBook(root, format) {
  try {
    return await backend.api('POST', '/api/export/full-manuscript', { folder_path: root, format });
  } catch (error) {
    if (error.cause?.code !== 'UND_ERR_SOCKET') throw error;
    return backend.api('POST', '/api/export/full-manuscript', { folder_path: root, format });
  }
}

try {
  const series = await backend.api('POST', '/api/series/create', { name: 'The Long Road' });
  const books = [];
  for (let b = 1; b <= BOOKS; b++) {
    books.push(await backend.api('POST', '/api/projects/create-in-series', { series_path: series.root_path, title: `Road ${b}` }));
  }
  // The largest book first, the other 1,600 chapters shared among the other nine.
  const largestTexts = await writeChapters(books[0].root_path, LARGEST_CHAPTERS, LARGEST_WORDS / LARGEST_CHAPTERS, 1);
  const rest = CHAPTERS - LARGEST_CHAPTERS;
  const restWords = (WORDS - LARGEST_WORDS) / rest;
  for (let b = 1; b < BOOKS; b++) {
    const count = Math.floor(rest / (BOOKS - 1)) + (b <= rest % (BOOKS - 1) ? 1 : 0);
    await writeChapters(books[b].root_path, count, restWords, b + 1);
  }
  const small = await backend.api('POST', '/api/projects/create', { folder_path: '', title: 'Three Chapters', description: '', story_type: 'novel' });
  await writeChapters(small.root_path, 3, 1250, 99);
  for (let p = 1; p <= PROFILES; p++) {
    await backend.api('POST', '/api/profiles/create', { folder_path: books[0].root_path, type: 'character', name: `Person ${p}`, role: 'supporting' });
  }
  for (const book of [books[0], small]) await backend.api('POST', '/api/projects/open', { folder_path: book.root_path });
  console.log(`series: ${BOOKS} books, ${CHAPTERS} chapters, ${WORDS.toLocaleString('en')} words; the largest ${LARGEST_CHAPTERS} chapters, ${LARGEST_WORDS.toLocaleString('en')} words, ${PROFILES} profiles`);

  const page = await openApp(await newContext(browser), backend);
  await openTimes(page, 'Three Chapters', chapterFile(3), 1);  // the first visit loads the editor's code
  const smallOpen = await openTimes(page, 'Three Chapters', chapterFile(3), 5);
  const largeOpen = await openTimes(page, 'Road 1', chapterFile(LARGEST_CHAPTERS), 5);
  console.log(ratioLine('open the largest book, navigator drawn (median of 5)', largeOpen, 'a 3-chapter book', smallOpen, 1.5));

  const findAll = async () => {
    for (const book of books) await backend.api('POST', '/api/search/find', { project_path: book.root_path, query: NAME, case_sensitive: true });
  };
  const rg = () => spawnSync('rg', ['-F', '-c', '--', NAME, series.root_path], { stdio: 'ignore' });
  const findTimes = await timed(findAll, 5);
  const ripgrep = median(await timed(rg, 5));
  console.log(ratioLine(`find "${NAME}" in every book of the series (median of 5)`, median(findTimes), 'rg -F -c over the series folder', ripgrep, 1.5));
  // The backend keeps the texts it searched until a file changes; the first find reads them all.
  console.log(ratioLine('  the first of those finds, before any text was kept', findTimes[0], 'rg -F -c', ripgrep, 1.5));

  const combined = join(books[0].root_path, 'exports', 'pandoc-input.md');
  await mkdir(join(books[0].root_path, 'exports'), { recursive: true });
  await writeFile(combined, largestTexts.join('\n\n'));
  for (const format of ['epub', 'docx']) {
    const ours = median(await timed(() => exportBook(books[0].root_path, format), 3));
    const out = join(books[0].root_path, 'exports', `pandoc.${format}`);
    const pandoc = median(await timed(() => spawnSync('pandoc', ['--from=commonmark', '--toc', '--metadata=title:Road 1', combined, '-o', out], { stdio: 'ignore' }), 1));
    console.log(fasterLine(`${format.toUpperCase()} of the 500,000-word book (median of 3)`, ours, 'pandoc', pandoc, 5));
  }

  const query = `project_path=${encodeURIComponent(books[0].root_path)}`;
  const get = (path) => fetch(`http://127.0.0.1:${backend.port}${path}`, { headers: { Authorization: `Bearer ${backend.token}` } }).then((r) => r.text());
  const progress = median(await timed(() => Promise.all([get(`/api/progress/summary?${query}`), get(`/api/progress/daily?${query}`)]), 10));
  console.log(limitLine('progress panel of the largest book, both requests (median of 10)', progress, 200));
  const profilesQuery = `folder_path=${encodeURIComponent(books[0].root_path)}&type=character`;
  const profiles = median(await timed(() => get(`/api/profiles/list?${profilesQuery}`), 10));
  console.log(limitLine(`list the ${PROFILES} profiles of the largest book (median of 10)`, profiles, 100));
} finally {
  await browser.close();
  await backend.dispose();
}
