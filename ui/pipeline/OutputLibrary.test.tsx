import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { deferred, requestsTo, status, stubBackend, unreachable, type Routes, type SentRequest } from '../api/testBackend';
import { OutputLibrary } from './OutputLibrary';

const project = { root_path: '/books/tide', title: 'Tide' };

const catalogue = {
  categories: [
    { key: 'bible', label: 'Story Bible', count: 2, exists_count: 0, entries: [{ path: 'pipeline/bible/concept.md', label: 'Concept', exists: false }] },
    {
      key: 'reviews',
      label: 'Reviews',
      count: 3,
      exists_count: 2,
      entries: [
        { path: 'pipeline/reviews/chapter_01/show.json', label: 'Show critic', group: 'chapter_01', exists: true, critic_type: 'show' },
        { path: 'pipeline/reviews/summary.md', group: 'summary', exists: true, words: 42 },
        { path: 'pipeline/reviews/chapter_01/verify.json', label: 'Verify gate', group: 'chapter_01', exists: false },
      ],
    },
    { key: 'extras', label: 'Extras', count: 0, exists_count: 0, entries: [] },
  ],
};

function Harness({ initial = null as string | null }) {
  const [viewed, setViewed] = useState<string | null>(initial);
  return <OutputLibrary project={project} viewedArtifact={viewed} onViewedArtifactChange={setViewed} />;
}

function show(routes: Routes, initial: string | null = null) {
  const sent = stubBackend(routes);
  render(<Harness initial={initial} />);
  return sent;
}

const head = (label: RegExp) => screen.getByRole('button', { name: label });

describe('OutputLibrary', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it('opens the first category with material and groups its entries', async () => {
    show({ 'GET /api/pipeline/outputs': catalogue });
    expect(screen.getByText('Loading outputs…')).toBeTruthy();
    const reviews = await screen.findByRole('button', { name: /^Reviews/ });
    expect(reviews.getAttribute('aria-expanded')).toBe('true');
    expect(reviews.title).toBe('Critic, editorial, and adversarial coverage');
    expect(within(reviews).getByText('2/3')).toBeTruthy();
    expect(head(/^Story Bible/).getAttribute('aria-expanded')).toBe('false');
    expect(head(/^Extras/).title).toBe('');
    expect(screen.getAllByText(/^(Chapter 01|Summary)$/).map((n) => n.textContent)).toEqual(['Chapter 01', 'Summary']);
    const critic = screen.getByTitle('pipeline/reviews/chapter_01/show.json');
    expect(within(critic).getByText('show')).toBeTruthy();
    expect(screen.getByTitle('pipeline/reviews/summary.md').textContent).toContain('pipeline/reviews/summary.md42w');
    const verify = screen.getByTitle('pipeline/reviews/chapter_01/verify.json') as HTMLButtonElement;
    expect(verify.disabled).toBe(true);
    expect(verify.textContent).toContain('—');
    expect(screen.getByText('Select an artifact on the left to read it here.')).toBeTruthy();
  });

  it('opens bible when nothing exists yet, keeps the author’s choice on refresh, and reopens one after all are closed', async () => {
    const empty = { categories: catalogue.categories.map((c) => ({ ...c, exists_count: 0 })) };
    let reply: object = empty;
    const sent = show({ 'GET /api/pipeline/outputs': () => reply });
    expect((await screen.findByRole('button', { name: /^Story Bible/ })).getAttribute('aria-expanded')).toBe('true');
    reply = catalogue;
    fireEvent.click(head(/Refresh the catalog/));
    await vi.waitFor(() => expect(requestsTo(sent, 'GET /api/pipeline/outputs')).toHaveLength(2));
    await vi.waitFor(() => expect((head(/Refresh the catalog/) as HTMLButtonElement).disabled).toBe(false));
    expect(head(/^Story Bible/).getAttribute('aria-expanded')).toBe('true');
    expect(head(/^Reviews/).getAttribute('aria-expanded')).toBe('false');
    fireEvent.click(head(/^Story Bible/));
    fireEvent.click(head(/Refresh the catalog/));
    await vi.waitFor(() => expect(head(/^Reviews/).getAttribute('aria-expanded')).toBe('true'));
  });

  it.each([
    ['a refusal, whatever its detail', status(404, { detail: 'No such project.' }), 'Could not load pipeline outputs.'],
    ['no answer', unreachable, 'Failed to load outputs. The Tessaly backend did not answer.'],
  ])('shows a failed load (%s)', async (_name, reply, text) => {
    show({ 'GET /api/pipeline/outputs': reply });
    expect((await screen.findByRole('alert')).textContent).toBe(text);
  });

  it('reads JSON re-indented and Markdown with its headings', async () => {
    const files: Record<string, object> = {
      'pipeline/reviews/chapter_01/show.json': { exists: true, kind: 'json', content: '{"verdict":"PASS"}' },
      'pipeline/reviews/summary.md': { exists: true, kind: 'markdown', content: '# Title\n\n## Part\n\n> quoted\n\n`code`', words: 42 },
    };
    show({
      'GET /api/pipeline/outputs': catalogue,
      'GET /api/pipeline/output-file': (request: SentRequest) => files[request.query.path] ?? { exists: true, kind: 'json', content: '{oops' },
    });
    fireEvent.click(await screen.findByTitle('pipeline/reviews/chapter_01/show.json'));
    await vi.waitFor(() => expect(document.querySelector('.artifact-json')?.textContent).toBe('{\n  "verdict": "PASS"\n}'));
    fireEvent.click(screen.getByTitle('pipeline/reviews/summary.md'));
    await vi.waitFor(() => expect(document.querySelector('.artifact-markdown h1')?.textContent).toBe('Title'));
    expect(document.querySelector('.artifact-markdown h2')?.textContent).toBe('Part');
    expect(document.querySelector('.artifact-markdown blockquote')?.textContent?.trim()).toBe('quoted');
    expect(screen.getByText('42 words')).toBeTruthy();
    fireEvent.click(screen.getByTitle('Close reader'));
    expect(screen.getByText('Select an artifact on the left to read it here.')).toBeTruthy();
  });

  it('shows only the artifact chosen last, and says when one is still to come', async () => {
    const first = deferred();
    show(
      {
        'GET /api/pipeline/outputs': catalogue,
        'GET /api/pipeline/output-file': async (request: SentRequest) => {
          if (request.query.path.endsWith('show.json')) {
            await first.promise;
            return { exists: true, kind: 'json', content: '{"first":1}' };
          }
          return { exists: false, kind: 'markdown', content: '' };
        },
      },
      'pipeline/reviews/chapter_01/show.json',
    );
    fireEvent.click(await screen.findByTitle('pipeline/reviews/summary.md'));
    await screen.findByText("This artifact hasn't been produced yet. It will appear here once the matching pipeline phase runs.");
    first.resolve(undefined);
    await new Promise((done) => setTimeout(done, 20));
    expect(screen.queryByText(/"first"/)).toBeNull();
  });
});

describe('OutputLibrary: archived runs', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it('opens an archived run’s files and restores it only once the author confirms', async () => {
    const archived = { path: 'pipeline/archive/2026-05-01_10-00-00', name: '2026-05-01_10-00-00', whole_run: true, files: ['pipeline/archive/2026-05-01_10-00-00/bible/concept.md'] };
    const sent = show({
      'GET /api/pipeline/outputs': catalogue,
      'GET /api/pipeline/archives': { archives: [archived] },
      'GET /api/pipeline/output-file': { exists: true, kind: 'markdown', content: '# Old concept' },
      'POST /api/pipeline/restore-archive': { archive: 'pipeline/archive/2026-06-01_10-00-00-before-restore' },
    });
    const section = await screen.findByRole('region', { name: 'Archived runs' });
    fireEvent.click(within(section).getByRole('button', { name: '2026-05-01_10-00-00' }));
    fireEvent.click(within(section).getByRole('button', { name: 'bible/concept.md' }));
    await screen.findByText('Old concept');
    fireEvent.click(within(section).getByRole('button', { name: 'Restore' }));
    fireEvent.click(within(screen.getByRole('dialog', { name: 'Restore this archived run?' })).getByRole('button', { name: 'Cancel' }));
    expect(requestsTo(sent, 'POST /api/pipeline/restore-archive')).toHaveLength(0);
    fireEvent.click(within(section).getByRole('button', { name: 'Restore' }));
    fireEvent.click(within(screen.getByRole('dialog', { name: 'Restore this archived run?' })).getByRole('button', { name: 'Restore' }));
    await vi.waitFor(() => expect(requestsTo(sent, 'POST /api/pipeline/restore-archive')).toHaveLength(1));
    expect(requestsTo(sent, 'POST /api/pipeline/restore-archive')[0].body).toEqual({ project_path: '/books/tide', archive: archived.path });
  });
});
