import { undo } from '@codemirror/commands';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { requestsTo, status, stubBackend, unreachable, type Reply } from '../api/testBackend';
import type { AdvisorIssue } from '../editor';
import { advisorIssue, mountEditor, type MountedEditor } from './advisorTestKit';
import { IssuePopover } from './IssuePopover';

const TEXT = 'The cat sat on the mat. It was a very big cat.';

let editor: MountedEditor;
let onIssueResolved: ReturnType<typeof vi.fn<() => void>>;
let onClose: ReturnType<typeof vi.fn<() => void>>;

beforeEach(() => {
  editor = mountEditor(TEXT);
  onIssueResolved = vi.fn<() => void>();
  onClose = vi.fn<() => void>();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

/** Marks each issue at its quote's first occurrence. */
function mark(...issues: AdvisorIssue[]) {
  editor.handle.addIssues(
    issues.map((issue) => {
      const from = TEXT.indexOf(issue.quote);
      return { issue, from, to: from + issue.quote.length, passCategory: 'readability' as const };
    }),
  );
}

function showPopover(ids: string[]) {
  return render(
    <IssuePopover
      view={editor.handle}
      issueIds={ids}
      contextChips={[{ type: 'character', name: 'Tom', content: 'A cat.' }]}
      modelId="ollama/fake"
      contentMode="general"
      projectPath="/books/one"
      onIssueResolved={onIssueResolved}
      onClose={onClose}
    />,
  );
}

const entry = (label: string) => screen.getByRole('region', { name: label });

describe('IssuePopover', () => {
  it('lists the stacked issues; accepting one replaces its passage in one undo step and takes the overlapping one with it', () => {
    mark(
      advisorIssue('a', 'The cat sat', { suggestions: ['The cat lay', 'The cat slept'] }),
      advisorIssue('b', 'The cat sat on the mat.', { category: 'clarity', severity: 'suggestion', suggestions: ['A cat sat there.'] }),
    );
    showPopover(['a', 'gone', 'b']);
    expect(screen.getByText('2 issues here')).toBeTruthy();
    const grammar = entry('Grammar');
    expect(within(grammar).getByText('PROBLEM')).toBeTruthy();
    expect(within(grammar).getByText('About The cat sat.')).toBeTruthy();
    // The new word first, then the old one struck through.
    const diff = within(grammar).getByLabelText('Suggested change');
    expect([...diff.children].map((n) => [n.tagName, n.textContent, n.getAttribute('title')])).toEqual([
      ['SPAN', 'The cat ', null],
      ['INS', 'lay', 'Added'],
      ['DEL', 'sat', 'Removed'],
    ]);

    fireEvent.click(within(grammar).getByRole('button', { name: 'Accept' }));
    expect(editor.handle.text()).toBe('The cat lay on the mat. It was a very big cat.');
    expect(editor.changes.at(-1)).toBe(editor.handle.text());
    // Its suggestion was written for words that are gone: accepting it would undo this one.
    expect(editor.handle.issueTable().size).toBe(0);
    expect(onIssueResolved).toHaveBeenCalledTimes(2);
    expect(onClose).toHaveBeenCalledOnce();

    undo(editor.view);
    expect(editor.handle.text()).toBe(TEXT);
  });

  it('after typing inside a mark, shows the suggestion against the text as it is and accepts only a revision for it', async () => {
    mark(advisorIssue('a', 'very big', { suggestions: ['huge'] }));
    const sent = stubBackend({ 'POST /api/ai/revise-suggestion': { suggestion: 'vast' } });
    editor.handle.applyEdit({ changes: [{ from: 33, to: 33, insert: 'very ' }] });
    showPopover(['a']);
    expect(screen.getByRole('note').textContent).toContain('This passage has changed');
    expect(screen.getByLabelText('Suggested change').textContent).toBe('hugevery very big');
    const accept = screen.getByRole('button', { name: 'Accept' });
    expect(accept).toHaveProperty('disabled', true);
    fireEvent.click(accept);
    expect(editor.handle.text()).toBe('The cat sat on the mat. It was a very very big cat.');

    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Rewrite' })));
    expect(requestsTo(sent, 'POST /api/ai/revise-suggestion')[0].body).toMatchObject({ quote: 'very very big', current_suggestion: 'huge' });
    expect(screen.queryByRole('note')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Accept' }));
    expect(editor.handle.text()).toBe('The cat sat on the mat. It was a vast cat.');
  });

  it('offers only Ignore for an issue without suggestions, and closes with its last entry', () => {
    mark(advisorIssue('a', 'very big'));
    showPopover(['a']);
    expect(screen.getByText('1 issue here')).toBeTruthy();
    expect(screen.queryByLabelText('Suggested change')).toBeNull();
    expect(screen.queryByText('Try a different angle')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Accept' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Ignore' }));
    expect(editor.handle.issueTable().size).toBe(0);
    expect(editor.handle.text()).toBe(TEXT);
    expect(onIssueResolved).toHaveBeenCalledOnce();
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('dismisses praise, names subcategories as the popover does, and closes on Escape', () => {
    mark(advisorIssue('p', 'It was', { severity: 'praise', category: 'character_consistency' }), advisorIssue('q', 'mat', { category: 'odd_key' }));
    showPopover(['p', 'q']);
    expect(within(entry('Character Consistency')).getByRole('button', { name: 'Dismiss' })).toBeTruthy();
    expect(within(entry('odd_key')).getByRole('button', { name: 'Ignore' })).toBeTruthy();
    fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledOnce();
    expect(editor.handle.issueTable().size).toBe(2);
  });

  it('closes at once when none of its issues is left', () => {
    showPopover(['gone']);
    expect(onClose).toHaveBeenCalled();
  });

  it('revises with a modifier, and "Default" brings the first suggestion back without a request', async () => {
    mark(advisorIssue('a', 'very big', { suggestions: ['huge'] }));
    const sent = stubBackend({ 'POST /api/ai/revise-suggestion': { suggestion: 'enormous' } });
    showPopover(['a']);
    const defaultButton = screen.getByRole('button', { name: 'Default' });
    expect(defaultButton).toHaveProperty('disabled', true);
    expect(screen.getByTitle('Sight, sound, smell, touch, or taste').textContent).toBe('Add Sensory Detail');

    await act(async () => fireEvent.click(screen.getByTitle('Sight, sound, smell, touch, or taste')));
    expect(requestsTo(sent, 'POST /api/ai/revise-suggestion')[0].body).toEqual({
      quote: 'very big',
      current_suggestion: 'huge',
      modifier: 'add sensory detail',
      context_chips: [{ type: 'character', name: 'Tom', content: 'A cat.' }],
      model_id: 'ollama/fake',
      content_mode: 'general',
      project_path: '/books/one',
    });
    expect(screen.getByLabelText('Suggested change').textContent).toBe('enormousvery big');
    expect(defaultButton).toHaveProperty('disabled', false);

    fireEvent.click(defaultButton);
    expect(screen.getByLabelText('Suggested change').textContent).toBe('hugevery big');
    expect(requestsTo(sent, 'POST /api/ai/revise-suggestion')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Accept' }));
    expect(editor.handle.text()).toBe('The cat sat on the mat. It was a huge cat.');
  });

  it('holds the entry’s buttons while it waits and shows "..." on the one asked', async () => {
    mark(advisorIssue('a', 'very big', { suggestions: ['huge'] }));
    let answer: (reply: Reply) => void = () => {};
    stubBackend({ 'POST /api/ai/revise-suggestion': () => new Promise<Reply>((done) => (answer = done)) });
    showPopover(['a']);
    await act(async () => fireEvent.click(screen.getByTitle('Trim filler, keep the load-bearing detail')));
    expect(screen.getByTitle('Trim filler, keep the load-bearing detail').textContent).toBe('...');
    for (const name of ['Accept', 'Ignore', 'Rewrite']) expect(screen.getByRole('button', { name })).toHaveProperty('disabled', true);
    await act(async () => answer({ suggestion: 'big' }));
    expect(screen.getByRole('button', { name: 'Accept' })).toHaveProperty('disabled', false);
  });

  it.each<[string, Reply, string]>([
    ['an empty suggestion', { suggestion: '' }, 'The model returned an empty suggestion.'],
    ['a failure with a detail', status(502, { detail: 'The provider is down.' }), 'The provider is down.'],
    ['a failure whose body is not JSON', status(503, '<html>'), 'Server returned 503.'],
    ['no answer at all', unreachable, 'Revise failed. The Tessaly backend did not answer.'],
  ])('a revision that fails with %s keeps the suggestion', async (_name, reply, message) => {
    mark(advisorIssue('a', 'very big', { suggestions: ['huge'] }));
    stubBackend({ 'POST /api/ai/revise-suggestion': reply });
    showPopover(['a']);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Rewrite' })));
    expect(screen.getByText(message)).toBeTruthy();
    expect(screen.getByLabelText('Suggested change').textContent).toBe('hugevery big');
  });
});
