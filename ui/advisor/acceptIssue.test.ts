// @vitest-environment jsdom
import { cleanup } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { acceptIssue } from './acceptIssue';
import { advisorIssue, mountEditor } from './advisorTestKit';

afterEach(cleanup);

/** A small seeded generator, so that a failing run can be replayed. */
function random(seed: number) {
  let state = seed >>> 0 || 1;
  return (below: number) => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) % below;
  };
}

const WORDS = ['their', 'going', 'to', 'the', 'store', 'and', 'back', 'again', 'slowly', 'now'];
const TYPED = '#';

describe('accepting advisor suggestions', () => {
  it('replaces a passage only while it reads as quoted, and drops the marks it overlaps', () => {
    const editor = mountEditor('Their going to the store.');
    editor.handle.addIssues([
      { issue: advisorIssue('outer', 'Their going to the store.'), from: 0, to: 25, passCategory: 'readability' },
      { issue: advisorIssue('inner', 'Their going'), from: 0, to: 11, passCategory: 'readability' },
      { issue: advisorIssue('later', 'store'), from: 19, to: 24, passCategory: 'readability' },
    ]);
    expect(acceptIssue(editor.handle, 'inner', "They're going", 'Their going')).toEqual({ kind: 'accepted', removed: ['inner', 'outer'] });
    expect(editor.handle.text()).toBe("They're going to the store.");
    expect([...editor.handle.issueTable().keys()]).toEqual(['later']);

    // Typing inside the mark: the suggestion no longer fits, and the text stays as typed.
    editor.handle.applyEdit({ changes: [{ from: 23, to: 23, insert: 'x' }] });
    expect(acceptIssue(editor.handle, 'later', 'shop', 'store')).toEqual({ kind: 'changed', now: 'stxore' });
    expect(editor.handle.text()).toBe("They're going to the stxore.");
    expect(acceptIssue(editor.handle, 'outer', 'Anything', 'Their going to the store.')).toEqual({ kind: 'gone' });
  });

  it('keeps the text outside accepted passages and every accepted replacement, whatever the order', { timeout: 120_000 }, () => {
    const editor = mountEditor('');
    for (let seed = 1; seed <= 40; seed++) {
      const pick = random(seed);
      const words = Array.from({ length: 24 }, () => WORDS[pick(WORDS.length)]);
      const original = words.join(' ');
      const starts = words.map((_, i) => words.slice(0, i).join(' ').length + (i > 0 ? 1 : 0));
      editor.handle.clearIssues();
      editor.view.dispatch({ changes: { from: 0, to: editor.view.state.doc.length, insert: original } });
      const issues = Array.from({ length: 10 }, (_, n) => {
        const first = pick(words.length);
        const last = Math.min(words.length - 1, first + pick(4));
        const from = starts[first];
        const to = starts[last] + words[last].length;
        return { issue: advisorIssue(`i${n}`, original.slice(from, to), { suggestions: [`<R${n}>`] }), from, to, passCategory: 'readability' as const };
      });
      editor.handle.addIssues(issues);
      const accepted: { from: number; to: number; insert: string }[] = [];
      for (let step = 0; step < 30; step++) {
        const move = pick(3);
        const target = issues[pick(issues.length)];
        if (move === 0) {
          const at = pick(editor.handle.length() + 1);
          editor.handle.applyEdit({ changes: [{ from: at, to: at, insert: TYPED }] });
        } else if (move === 1) {
          editor.handle.removeIssue(target.issue.id);
        } else {
          const insert = target.issue.suggestions[0];
          const outcome = acceptIssue(editor.handle, target.issue.id, insert, target.issue.quote);
          if (outcome.kind === 'accepted') accepted.push({ from: target.from, to: target.to, insert });
        }
      }
      // Without what was typed, the text is the original with each accepted passage replaced.
      let expected = original;
      for (const { from, to, insert } of [...accepted].sort((a, b) => b.from - a.from)) {
        expected = expected.slice(0, from) + insert + expected.slice(to);
      }
      const untyped = editor.handle.text().split(TYPED).join('');
      expect(untyped, `seed ${seed}`).toBe(expected);
      for (const { insert } of accepted) expect(untyped.split(insert).length - 1, `seed ${seed}`).toBe(1);
    }
  });
});
