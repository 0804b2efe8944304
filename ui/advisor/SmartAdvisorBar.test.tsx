import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { requestsTo, status, stubBackend, unreachable, type Reply } from '../api/testBackend';
import type { ContextChip } from '../api/records';
import type { LocatedIssue } from '../editor';
import { advisorIssue, mountEditor, type MountedEditor } from './advisorTestKit';
import { SmartAdvisorBar, type SmartAdvisorBarProps } from './SmartAdvisorBar';

const CHAPTER = '# One\n\nThe rain fell on the quiet harbour town.\nShe ran  home.\n';

let editor: MountedEditor;
let onClearIssues: ReturnType<typeof vi.fn<() => void>>;
let onAddIssues: ReturnType<typeof vi.fn<(issues: LocatedIssue[]) => void>>;

beforeEach(() => {
  localStorage.clear();
  editor = mountEditor(CHAPTER);
  onClearIssues = vi.fn<() => void>();
  onAddIssues = vi.fn<(issues: LocatedIssue[]) => void>();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

function bar(props: Partial<SmartAdvisorBarProps> = {}) {
  return (
    <SmartAdvisorBar
      view={editor.handle}
      chapterFilename="01-one.md"
      contextChips={[]}
      modelId="ollama/fake"
      contentMode="mature"
      projectPath="/books/one"
      issueCount={0}
      onClearIssues={onClearIssues}
      onAddIssues={onAddIssues}
      profileChipCount={0}
      onOpenProfilePicker={vi.fn()}
      {...props}
    />
  );
}

const showBar = (props: Partial<SmartAdvisorBarProps> = {}) => render(bar(props));

async function runPass(label: string) {
  await act(async () => {
    fireEvent.click(screen.getByRole('button', { name: label }));
  });
}

const marks = () => [...editor.handle.dom.querySelectorAll('.cm-issue-mark')].map((m) => [m.getAttribute('data-issue-id'), m.textContent]);

describe('running a pass', () => {
  it('sends the whole chapter with the stored subcategories and marks the issues found', async () => {
    localStorage.setItem('tessaly.advisor.readability.subs', '["clarity","nonsense","grammar"]');
    const chip: ContextChip = { type: 'note', name: 'Outline', content: 'Plot.' };
    const sent = stubBackend({
      'POST /api/ai/editor-pass': {
        issues: [advisorIssue('a', 'The rain fell'), advisorIssue('b', 'She ran home.'), advisorIssue('c', 'Not in the text.')],
      },
    });
    showBar({ contextChips: [chip] });
    await runPass('Readability');

    expect(requestsTo(sent, 'POST /api/ai/editor-pass')[0].body).toEqual({
      category: 'readability',
      subcategories: ['clarity', 'grammar'],
      chapter_text: CHAPTER,
      is_selection: false,
      context_chips: [chip],
      model_id: 'ollama/fake',
      content_mode: 'mature',
      project_path: '/books/one',
      chapter_filename: '01-one.md',
    });
    expect(marks()).toEqual([
      ['a', 'The rain fell'],
      ['b', 'She ran  home.'],
    ]);
    expect(onClearIssues).toHaveBeenCalledOnce();
    expect(onAddIssues.mock.calls[0][0].map((i: { issue: { id: string } }) => i.issue.id)).toEqual(['a', 'b']);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it.each([
    ['four words: the whole chapter', [7, 23], false],
    ['five words: the selection alone', [7, 27], true],
  ] as const)('a selection of %s', async (_name, [from, to], onSelection) => {
    const sent = stubBackend({ 'POST /api/ai/editor-pass': { issues: [] } });
    showBar({ modelId: null });
    act(() => editor.select(from, to));
    await runPass('Structure');
    const body = requestsTo(sent, 'POST /api/ai/editor-pass')[0].body;
    expect(body.is_selection).toBe(onSelection);
    expect(body.chapter_text).toBe(onSelection ? CHAPTER.slice(from, to) : CHAPTER);
    expect('model_id' in body).toBe(false);
  });

  it('with no subcategory chosen clears the marks and says so, without a request', async () => {
    const sent = stubBackend({});
    editor.handle.addIssues([{ issue: advisorIssue('old', 'rain'), from: 11, to: 15, passCategory: 'context' }]);
    showBar();
    fireEvent.click(screen.getAllByRole('button', { name: 'Open subcategory menu' })[2]);
    for (const label of ['Character', 'Relationships', 'Setting', 'Lore']) fireEvent.click(screen.getByRole('checkbox', { name: new RegExp(`^${label}`) }));
    expect(localStorage.getItem('tessaly.advisor.context.subs')).toBe('[]');
    await runPass('Context');
    expect(screen.getByRole('alert').textContent).toBe('Pick at least one subcategory before running this pass.');
    expect(sent.filter((request) => request.path.startsWith('/api/ai/'))).toEqual([]);
    expect(editor.handle.issueTable().size).toBe(0);
    expect(onClearIssues).toHaveBeenCalledOnce();
  });

  it.each<[string, Reply, string]>([
    ['no issues', { issues: [] }, 'No issues found in the active subcategories.'],
    [
      'issues whose quotes match nothing',
      { issues: [advisorIssue('x', 'Gone.'), advisorIssue('y', 'Also gone.')] },
      'The model returned 2 issues but none of their quotes match the current chapter. Try saving recent edits and rerunning.',
    ],
    ['a failure with a detail', status(502, { detail: 'The model timed out.' }), 'The model timed out.'],
    ['a failure without one', status(500, 'Internal error'), 'Server returned 500.'],
    ['no answer at all', unreachable, 'Pass failed. The Tessaly backend did not answer.'],
  ])('%s', async (_name, reply, message) => {
    stubBackend({ 'POST /api/ai/editor-pass': reply });
    showBar();
    await runPass('Readability');
    expect(screen.getByRole('alert').textContent).toBe(message);
    expect(onAddIssues.mock.calls.flatMap((call) => call[0])).toEqual([]);
    expect(screen.getByRole('button', { name: 'Readability' })).toHaveProperty('disabled', false);
  });

  it('anchors a selection pass inside the selection, not at an earlier copy of the quote', async () => {
    stubBackend({ 'POST /api/ai/editor-pass': { issues: [advisorIssue('a', 'he', { at: 1 })] } });
    showBar();
    act(() => editor.select(24, 61));
    await runPass('Readability');
    expect(editor.handle.issueTable().get('a')).toMatchObject({ from: 25, to: 27 });
  });

  it.each<[string, Partial<SmartAdvisorBarProps> | 'cancel']>([
    ['the author cancels it', 'cancel'],
    ['the bar shows another editor', { view: null }],
    ['the bar shows another chapter', { chapterFilename: '02-two.md' }],
  ])('a running pass applies nothing when %s', async (_name, leave) => {
    let answer: (reply: Reply) => void = () => {};
    stubBackend({ 'POST /api/ai/editor-pass': () => new Promise<Reply>((done) => (answer = done)) });
    const { rerender } = showBar();
    await runPass('Readability');
    act(() => (leave === 'cancel' ? fireEvent.click(screen.getByRole('button', { name: 'Cancel' })) : rerender(bar(leave))));
    expect(screen.queryByRole('status')).toBeNull();
    await act(async () => answer({ issues: [advisorIssue('a', 'The rain fell')] }));
    expect(editor.handle.issueTable().size).toBe(0);
    expect(onAddIssues).not.toHaveBeenCalled();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('shows its progress while the pass runs and holds every pass button', async () => {
    vi.useFakeTimers();
    let answer: (reply: Reply) => void = () => {};
    stubBackend({ 'POST /api/ai/editor-pass': () => new Promise<Reply>((done) => (answer = done)) });
    showBar();
    await runPass('Structure');
    expect(screen.getByRole('status').textContent).toBe('Reading the chapter...');
    expect(screen.getByRole('button', { name: 'Structure...' })).toHaveProperty('disabled', true);
    expect(screen.getByRole('button', { name: 'Readability' })).toHaveProperty('disabled', true);
    act(() => void vi.advanceTimersByTime(8000));
    expect(screen.getByRole('status').textContent).toBe('Reviewing for structure...');
    await act(async () => answer({ issues: [] }));
    expect(screen.queryByRole('status')).toBeNull();
  });
});

describe('the bar', () => {
  it('shows the scope of the next pass and follows the selection', () => {
    vi.useFakeTimers();
    showBar();
    expect(screen.getByTitle('No selection. Smart Advisor will run on the whole chapter.').textContent).toBe('full chapter');
    act(() => {
      editor.select(7, 27);
      vi.advanceTimersByTime(200);
    });
    expect(screen.getByTitle('Smart Advisor will run on your current selection.').textContent).toBe('selection (5 words)');
  });

  it('shows the issue count with "Done", which clears the marks', () => {
    editor.handle.addIssues([{ issue: advisorIssue('a', 'rain'), from: 11, to: 15, passCategory: 'readability' }]);
    showBar({ issueCount: 1 });
    expect(screen.getByText('1 issue')).toBeTruthy();
    fireEvent.click(screen.getByTitle('Clear all highlights'));
    expect(editor.handle.issueTable().size).toBe(0);
    expect(onClearIssues).toHaveBeenCalledOnce();
  });

  it('explains why Context needs profiles, and closes the note on a press outside', () => {
    showBar();
    fireEvent.click(screen.getByRole('button', { name: 'Context help' }));
    expect(screen.getByRole('note').textContent).toBe(
      'Context needs profilesContext checks the chapter against your attached character, relationship, location, and lore profiles. Without profiles there is nothing to compare and very few issues will surface.Click Attach Profiles to get started.',
    );
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('note')).toBeNull();
  });

  it('counts attached profiles in place of "Attach Profiles"', () => {
    const open = vi.fn();
    showBar({ profileChipCount: 2, onOpenProfilePicker: open });
    expect(screen.queryByText('Attach Profiles')).toBeNull();
    fireEvent.click(screen.getByTitle('Add or refresh attached profiles'));
    expect(open).toHaveBeenCalledOnce();
    expect(screen.getByTitle('Add or refresh attached profiles').textContent).toBe('2 profiles');
  });

  it('lists each pass’s subcategories with their help under "Look for" and stores the choice', () => {
    showBar();
    expect(localStorage.getItem('tessaly.advisor.structure.subs')).toBe('["dialogue","pov","tone","character","pacing"]');
    fireEvent.click(screen.getAllByRole('button', { name: 'Open subcategory menu' })[1]);
    expect(screen.getByText('Look for')).toBeTruthy();
    expect(screen.getByText('POV consistency and head-hopping')).toBeTruthy();
    fireEvent.click(screen.getByRole('checkbox', { name: /^POV/ }));
    fireEvent.click(screen.getByRole('checkbox', { name: /^POV/ }));
    expect(localStorage.getItem('tessaly.advisor.structure.subs')).toBe('["dialogue","tone","character","pacing","pov"]');
  });
});
