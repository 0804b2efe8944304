// One line per figure: the measured time, its reference in the same run, the ratio and the goal.
//   node bench/ratios.mjs results/*.json   (Google Benchmark JSON output)
import { readFileSync } from 'node:fs';

const figures = [
  ['save 1 MB chapter over HTTP', 'BM_HttpSaveChapter/1048576/real_time', 'bare atomic write', 'BM_BareAtomicWrite/1048576/real_time', 1.5],
  ['save 1 MB chapter with history', 'BM_SaveChapterWithHistory/1048576/real_time', 'bare atomic write', 'BM_BareAtomicWrite/1048576/real_time', 1.5],
  ['open 1 MB chapter over HTTP', 'BM_HttpReadChapter/1048576/real_time', 'bare read', 'BM_BareRead/1048576/real_time', 2],
  ['save 5,000-word chapter over HTTP', 'BM_HttpSaveChapter/0/real_time', 'bare atomic write', 'BM_BareAtomicWrite/0/real_time', null],
  ['find in 200 chapters', 'BM_Find_CaseSensitive/real_time', 'rg', 'BM_Ripgrep_FixedCount/real_time', 1],
  ['find in 200 chapters, any case', 'BM_Find_IgnoreCase/real_time', 'rg -i', 'BM_Ripgrep_FixedCountIgnoreCase/real_time', 1],
  ['first underline in a 1 MB chapter', 'BM_FirstUnderline/real_time', 'hunspell -l', 'BM_HunspellCommand/real_time', 2],
  ['spell-check every word of a 1 MB chapter', 'BM_CheckWholeChapter/real_time', 'hunspell -l', 'BM_HunspellCommand/real_time', 2],
  ['DOCX export', 'BM_TessalyDocx', 'pandoc', 'BM_PandocDocx', 0.2],
  ['EPUB export', 'BM_TessalyEpub', 'pandoc', 'BM_PandocEpub', 0.2],
  ['PDF export', 'BM_TessalyPdf', 'LibreOffice from the DOCX', 'BM_LibreOfficePdf', 0.2],
];

const times = new Map();
for (const file of process.argv.slice(2)) {
  // Google Benchmark writes NaN and inf for some counters, which JSON does not allow.
  const text = readFileSync(file, 'utf8').replace(/:\s*-?(nan|NaN|inf|Infinity)\b/g, ': null');
  for (const run of JSON.parse(text).benchmarks ?? []) {
    if (run.run_type === 'aggregate' && run.aggregate_name !== 'median') continue;
    const unit = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[run.time_unit] ?? 1;
    // A fixed iteration count shows in the name ("BM_LibreOfficePdf/iterations:1"); figures name the benchmark.
    times.set((run.run_name ?? run.name).replace(/\/iterations:\d+/, ''), run.real_time * unit);
  }
}

const ms = (value) => (value >= 10 ? value.toFixed(0) : value >= 1 ? value.toFixed(1) : value.toFixed(3));
for (const [figure, measured, referenceName, reference, goal] of figures) {
  const a = times.get(measured);
  const b = times.get(reference);
  if (a === undefined || b === undefined) continue;
  const ratio = a / b;
  const verdict = goal === null ? '' : ratio <= goal ? `  (goal ≤ ${goal}×: met)` : `  (goal ≤ ${goal}×: NOT met)`;
  console.log(`${figure}: ${ms(a)} ms against ${referenceName} ${ms(b)} ms = ${ratio.toFixed(2)}×${verdict}`);
}
