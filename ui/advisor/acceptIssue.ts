/**
 * Putting an accepted suggestion into the text. A suggestion was written for one passage: it goes
 * in only while the mark still holds exactly that passage, and every other mark it overlaps goes
 * with it (their suggestions were written for words that are no longer there).
 */
import type { EditorHandle } from '../editor';

export type AcceptOutcome =
  | { kind: 'accepted'; removed: string[] }
  /** The text under the mark is not what the suggestion was written for; `now` is what it holds. */
  | { kind: 'changed'; now: string }
  | { kind: 'gone' };

/** The text under an issue's mark now, or null when the mark is gone. */
export function textUnderMark(view: Pick<EditorHandle, 'issueTable' | 'sliceText'>, id: string): string | null {
  const located = view.issueTable().get(id);
  return located ? view.sliceText(located.from, located.to) : null;
}

/** Replaces the passage of issue `id` with `replacement` when it still reads `basis`. */
export function acceptIssue(view: EditorHandle, id: string, replacement: string, basis: string): AcceptOutcome {
  const located = view.issueTable().get(id);
  if (!located) return { kind: 'gone' };
  const now = view.sliceText(located.from, located.to);
  if (now !== basis) return { kind: 'changed', now };
  const removed = [id];
  for (const [other, entry] of view.issueTable()) {
    if (other !== id && entry.from < located.to && located.from < entry.to) removed.push(other);
  }
  view.applyEdit({ changes: [{ from: located.from, to: located.to, insert: replacement }], removeIssues: removed });
  return { kind: 'accepted', removed };
}
