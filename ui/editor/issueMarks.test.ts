// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { ISSUE_CLICK_EVENT, issueIdsAt, type IssueClickDetail, type LocatedIssue } from './issueMarks';
import { createTestEditor, type TestEditor } from './testing';

let editor: TestEditor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

function located(id: string, from: number, to: number, pass: LocatedIssue['passCategory'], severity: string): LocatedIssue {
  return {
    issue: { id, quote: '', severity, category: 'grammar', explanation: '', suggestions: [] },
    from,
    to,
    passCategory: pass,
  };
}

function clicks(ed: TestEditor): string[][] {
  const seen: string[][] = [];
  ed.handle.dom.addEventListener(ISSUE_CLICK_EVENT, (event) =>
    seen.push((event as CustomEvent<IssueClickDetail>).detail.issueIds),
  );
  return seen;
}

describe('marks', () => {
  it('draws each passage with its pass and severity classes and its id', () => {
    const ed = (editor = createTestEditor('|Rain fell. She smiled.'));
    ed.handle.addIssues([
      located('r1', 0, 10, 'readability', 'problem'),
      located('s1', 11, 22, 'structure', 'praise'),
    ]);
    const marks = [...ed.handle.dom.querySelectorAll('.cm-issue-mark')];
    expect(marks.map((m) => [m.className, m.getAttribute('data-issue-id'), m.textContent])).toEqual([
      ['cm-issue-mark cm-issue-readability cm-issue-problem', 'r1', 'Rain fell.'],
      ['cm-issue-mark cm-issue-structure cm-issue-praise', 's1', 'She smiled.'],
    ]);
  });

  it('maps a severity from the reply to a known class', () => {
    const ed = (editor = createTestEditor('|word'));
    ed.handle.addIssues([located('x', 0, 4, 'context', 'evil onclick')]);
    expect(ed.handle.dom.querySelector('.cm-issue-mark')!.className).toBe('cm-issue-mark cm-issue-context cm-issue-problem');
  });

  it('puts one badge where two issues start together, and clicking it reports both', () => {
    const ed = (editor = createTestEditor('|Same start here.'));
    ed.handle.addIssues([
      located('a', 0, 4, 'readability', 'problem'),
      located('b', 0, 10, 'structure', 'suggestion'),
      located('c', 11, 15, 'context', 'problem'),
    ]);
    const badges = ed.handle.dom.querySelectorAll<HTMLElement>('.cm-issue-stack-badge');
    expect(badges).toHaveLength(1);
    expect(badges[0].textContent).toBe('2');
    expect(badges[0].title).toBe('2 issues here -- click to view');
    const seen = clicks(ed);
    badges[0].dispatchEvent(new MouseEvent('click', { bubbles: true }));
    expect(seen).toEqual([['a', 'b']]);
  });

  it('reports the clicked issue from the mark, bubbling past the editor', () => {
    const ed = (editor = createTestEditor('|one two'));
    ed.handle.addIssues([located('two', 4, 7, 'readability', 'problem')]);
    let bubbled: string[] | null = null;
    const listener = (event: Event) => (bubbled = (event as CustomEvent<IssueClickDetail>).detail.issueIds);
    document.body.addEventListener(ISSUE_CLICK_EVENT, listener);
    ed.handle.dom.querySelector('.cm-issue-mark')!.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    document.body.removeEventListener(ISSUE_CLICK_EVENT, listener);
    expect(bubbled).toEqual(['two']);
  });

  it('raises nothing for a click outside the marks', () => {
    const ed = (editor = createTestEditor('|plain'));
    const seen = clicks(ed);
    ed.view.contentDOM.querySelector('.cm-line')!.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    expect(seen).toEqual([]);
  });

  it('redraws marks that followed an edit', () => {
    const ed = (editor = createTestEditor('|ab cd'));
    ed.handle.addIssues([located('cd', 3, 5, 'readability', 'problem')]);
    ed.handle.applyEdit({ changes: [{ from: 0, to: 0, insert: 'xx ' }] });
    expect(ed.handle.dom.querySelector('.cm-issue-mark')!.textContent).toBe('cd');
  });
});

describe('issueIdsAt', () => {
  const table = new Map(
    [located('a', 0, 5, 'readability', 'p'), located('b', 3, 9, 'structure', 'p'), located('c', 9, 12, 'context', 'p')].map(
      (e) => [e.issue.id, e] as const,
    ),
  );
  it.each([
    ['every issue covering the position', 4, 'a', ['a', 'b']],
    ['a passage end is outside it', 9, 'b', ['c']],
    ['no issue there: the clicked one alone', 20, 'b', ['b']],
    ['no position: the clicked one alone', null, 'c', ['c']],
  ] as const)('%s', (_name, pos, clicked, ids) => {
    expect(issueIdsAt(table, pos, clicked)).toEqual(ids);
  });
});

describe('marks follow edits', () => {
  // The passage "bb" sits at 3..5 in "aa bb cc".
  it.each([
    ['typing before it moves it', { from: 0, to: 0, insert: 'x' }, [4, 6], 'bb'],
    ['typing after it leaves it', { from: 7, to: 7, insert: 'x' }, [3, 5], 'bb'],
    ['typing at its start joins it', { from: 3, to: 3, insert: 'x' }, [3, 6], 'xbb'],
    ['typing at its end joins it', { from: 5, to: 5, insert: 'x' }, [3, 6], 'bbx'],
    ['typing inside grows it', { from: 4, to: 4, insert: 'xyz' }, [3, 8], 'bxyzb'],
    ['deleting part of it shrinks it', { from: 4, to: 5, insert: '' }, [3, 4], 'b'],
    ['deleting across its start cuts it there', { from: 1, to: 4, insert: '' }, [1, 2], 'b'],
    ['replacing it whole covers the new text', { from: 3, to: 5, insert: 'new' }, [3, 6], 'new'],
    ['deleting it whole removes the mark', { from: 3, to: 5, insert: '' }, null, null],
    ['deleting around it removes the mark', { from: 2, to: 6, insert: '' }, null, null],
  ] as const)('%s', (_name, change, range, text) => {
    const ed = (editor = createTestEditor('|aa bb cc'));
    ed.handle.addIssues([located('bb', 3, 5, 'readability', 'problem')]);
    ed.handle.applyEdit({ changes: [change] });
    const entry = ed.handle.issueTable().get('bb');
    expect(entry ? [entry.from, entry.to] : null).toEqual(range);
    expect(ed.handle.dom.querySelector('.cm-issue-mark')?.textContent ?? null).toBe(text);
  });
});
