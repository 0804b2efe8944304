// What the Node benchmarks share: prose of a given size, percentiles, waiting for a server.
const WORDS = ['the', 'lantern', 'river', 'quietly', 'Mara', 'crossed', 'over', 'stone', 'and', 'a', 'storm', 'gathered'];

/** A chapter of plain prose about `bytes` long, paragraphs of 120 words. */
export function bigChapterText(bytes, title = 'The Long Chapter') {
  let text = `# ${title}\n\n`;
  for (let i = 1; text.length < bytes; i++) text += WORDS[i % WORDS.length] + (i % 120 === 0 ? '.\n\n' : ' ');
  return text;
}

/** The p-th percentile (nearest rank) of `samples`. */
export function percentile(samples, p) {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.max(0, Math.ceil((p / 100) * sorted.length) - 1)];
}

/** Waits until http://127.0.0.1:port/health answers. */
export async function waitForHealth(port, timeoutMs = 10_000) {
  const started = Date.now();
  while (Date.now() - started < timeoutMs) {
    try {
      if ((await fetch(`http://127.0.0.1:${port}/health`)).ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((done) => setTimeout(done, 50));
  }
  throw new Error(`nothing answered on port ${port}`);
}

/** Deterministic prose of `words` words with emphasis, dialogue and scene breaks; `name` turns up
 *  about once in 400 words. */
export function makeProse(words, seed, name) {
  const vocabulary = [...WORDS, 'beyond', 'hills', 'where', 'no', 'one', 'had', 'ever', 'returned', 'before', 'night', 'fell', 'on'];
  let state = seed >>> 0 || 1;
  const next = () => {
    state = (Math.imul(state, 1_664_525) + 1_013_904_223) >>> 0;
    return state;
  };
  const parts = [];
  for (let i = 1; i <= words; i++) {
    let word = next() % 400 === 0 ? name : vocabulary[next() % vocabulary.length];
    if (i % 97 === 0) word = `*${word}*`;
    else if (i % 211 === 0) word = `**${word}**`;
    else if (i % 150 === 1 && i > 1) word = `"${word}`;
    parts.push(word, i % 120 === 0 ? '.\n\n' : i % 15 === 0 ? '. ' : ' ');
    if (i % 1250 === 0 && i < words) parts.push('* * *\n\n');
  }
  return `${parts.join('').trimEnd()}\n`;
}

export function median(samples) {
  return percentile(samples, 50);
}

/** Runs `run` (which may return a promise) `times` times; the time of each run in ms. */
export async function timed(run, times) {
  const samples = [];
  for (let i = 0; i < times; i++) {
    const started = performance.now();
    await run();
    samples.push(performance.now() - started);
  }
  return samples;
}

/**
 * Installed in a page: for each keydown, the time until the frame after it was rendered, pushed to
 * `window.__latencies`.
 */
export const keystrokeRecorder = () => {
  window.__latencies = [];
  document.addEventListener(
    'keydown',
    () => {
      const start = performance.now();
      // The frame after the key's work is rendered once the next animation frame's task has run.
      requestAnimationFrame(() => setTimeout(() => window.__latencies.push(performance.now() - start), 0));
    },
    true,
  );
};
