// Save latency of a 1 MB chapter measured from outside, as the interface saves it (with the version
// it was based on), beside the floor of this design: a bare loopback server on the same HTTP library
// receiving the same body and writing it atomically (bench/floor/bare_save_server.cpp).
// p50 and p95 over 100 saves each, the two servers taking turns.
//   node bench/saves.mjs build
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startBackend } from '../ui/e2e/harness.mjs';
import { bigChapterText, percentile, waitForHealth } from './support.mjs';

const SAVES = 100;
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
  for (let i = 0; i < SAVES; i++) {
    // Each save a different text, so each keeps the version it replaces, as typing does.
    const body = JSON.stringify({ folder_path: record.root_path, filename: chapter.filename, content: `${text}${i}`, base_version: version });
    const [ms, answer] = await post(backend.port, '/api/documents/chapter', body, backend.token);
    version = answer.version;
    tessaly.push(ms);
    bare.push((await post(floorPort, '/save', body))[0]);
  }
  const line = (samples) => `p50 ${percentile(samples, 50).toFixed(1)} ms, p95 ${percentile(samples, 95).toFixed(1)} ms`;
  const ratio = percentile(tessaly, 95) / percentile(bare, 95);
  console.log(
    `save 1 MB chapter from outside (${SAVES} saves): ${line(tessaly)} against a bare loopback server writing it atomically ${line(bare)} = ${ratio.toFixed(2)}× at p95 (goal ≤ 1.5×: ${ratio <= 1.5 ? 'met' : 'NOT met'})`,
  );
} finally {
  floor.kill('SIGTERM');
  await backend.dispose();
  await rm(floorDir, { recursive: true, force: true });
}
