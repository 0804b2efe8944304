// Save latency of a 1 MB chapter measured from outside, as the interface saves it (with the version
// it was based on), beside the floor of this design: a bare loopback server on the same HTTP library
// receiving the same body and writing it atomically (bench/floor/bare_save_server.cpp).
// p50 and p95 over 100 saves each, the two servers taking turns.
//   node bench/saves.mjs build
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startBackend } from '../ui/e2e/harness.mjs';
import { bigChapterText, percentile, waitForHealth } from './support.mjs';

const SAVES = 100;

/** Minor page faults of a process so far: a save that takes fresh memory faults its pages in. */
const minorFaults = (pid) => {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[7]);
};
const build = resolve(process.argv[2] ?? 'build');

const text = bigChapterText(1 << 20);
const backend = await startBackend({ backendPath: join(build, 'bin/tessaly-backend') });
const floorDir = await mkdtemp(join(tmpdir(), 'tessaly-bare-save-'));
const floorPort = 20000 + Math.floor(Math.random() * 20000);
const floor = spawn(join(build, 'bin/reference/bench_bare_save_server'), [String(floorPort), floorDir], { stdio: 'ignore' });
try {
  await waitForHealth(floorPort);
  const record = await backend.api('POST', '/api/projects/create', { folder_path: '', title: 'Saves', description: '', story_type: 'novel' });
  const chapter = await backend.api('POST', '/api/documents/create-chapter', { folder_path: record.root_path, title: 'Long' });
  let version = (await backend.api('POST', '/api/documents/chapter', { folder_path: record.root_path, filename: chapter.filename, content: text })).version;

  const post = async (port, path, body, token) => {
    const started = performance.now();
    const reply = await fetch(`http://127.0.0.1:${port}${path}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
      body,
    });
    const answer = await reply.json();
    if (!reply.ok) throw new Error(`${path}: ${reply.status} ${JSON.stringify(answer)}`);
    return [performance.now() - started, answer];
  };

  const tessaly = [];
  const bare = [];
  const faultsBefore = [minorFaults(backend.pid()), minorFaults(floor.pid)];
  for (let i = 0; i < SAVES; i++) {
    // Each save a different text, so each keeps the version it replaces, as typing does.
    const body = JSON.stringify({ folder_path: record.root_path, filename: chapter.filename, content: `${text}${i}`, base_version: version });
    const [ms, answer] = await post(backend.port, '/api/documents/chapter', body, backend.token);
    version = answer.version;
    tessaly.push(ms);
    bare.push((await post(floorPort, '/save', body))[0]);
  }
  const faults = [minorFaults(backend.pid()) - faultsBefore[0], minorFaults(floor.pid) - faultsBefore[1]].map((n) => (n / SAVES).toFixed(0));
  const line = (samples) => `p50 ${percentile(samples, 50).toFixed(1)} ms, p95 ${percentile(samples, 95).toFixed(1)} ms`;
  const ratio = percentile(tessaly, 95) / percentile(bare, 95);
  console.log(
    `save 1 MB chapter from outside (${SAVES} saves): ${line(tessaly)} against a bare loopback server writing it atomically ${line(bare)} = ${ratio.toFixed(2)}× at p95 (goal ≤ 1.5×: ${ratio <= 1.5 ? 'met' : 'NOT met'})`,
  );
  console.log(`page faults per save: ${faults[0]} in the backend against ${faults[1]} in the bare server (a megabyte of fresh pages is 256)`);
} finally {
  floor.kill('SIGTERM');
  await backend.dispose();
  await rm(floorDir, { recursive: true, force: true });
}
