/** The steps of a pass around its request: what it reviews, and anchoring what came back. */
import type { AdvisorIssue, EditorHandle, LocatedIssue, PassCategory } from '../editor';
import { countWords } from '../kit/words';
import { MIN_SELECTION_WORDS } from './advisorText';
import { findPassage } from './passageFinder';

/** The selected passage when it holds enough words to review alone, else the chapter's text of record. */
export function passText(view: Pick<EditorHandle, 'selection' | 'sliceText'>, chapterText: string): { text: string; isSelection: boolean } {
  const { from, to, empty } = view.selection();
  if (!empty) {
    const selected = view.sliceText(from, to);
    if (countWords(selected) >= MIN_SELECTION_WORDS) return { text: selected, isSelection: true };
  }
  return { text: chapterText, isSelection: false };
}

/** The issues whose quotes are found in `doc`, in the order received. */
export function locateIssues(doc: string, issues: readonly AdvisorIssue[], pass: PassCategory): LocatedIssue[] {
  const located: LocatedIssue[] = [];
  for (const issue of issues) {
    const range = findPassage(doc, issue.quote);
    if (range && range.from < range.to) located.push({ issue, from: range.from, to: range.to, passCategory: pass });
  }
  return located;
}
