/** The steps of a pass around its request: what it reviews, and anchoring what came back. */
import type { AdvisorIssue, EditorHandle, LocatedIssue, PassCategory } from '../editor';
import { countWords } from '../kit/words';
import { MIN_SELECTION_WORDS } from './advisorText';
import { findPassage } from './passageFinder';

/** The text a pass reviews and where it starts in the editor's text. */
export interface PassScope {
  text: string;
  isSelection: boolean;
  base: number;
}

/** The selected passage when it holds enough words to review alone, else the whole text the author sees. */
export function passText(view: Pick<EditorHandle, 'selection' | 'sliceText' | 'text'>): PassScope {
  const { from, to, empty } = view.selection();
  if (!empty) {
    const selected = view.sliceText(from, to);
    if (countWords(selected) >= MIN_SELECTION_WORDS) return { text: selected, isSelection: true, base: from };
  }
  return { text: view.text(), isSelection: false, base: 0 };
}

/**
 * The issues anchored in `doc`, in the order received: each where the backend found it in the
 * reviewed text (`at`, from the scope's start), else, when the text moved since, at the one place
 * its quote occurs. An issue whose quote is not there as sent is dropped.
 */
export function locateIssues(doc: string, issues: readonly AdvisorIssue[], pass: PassCategory, base = 0): LocatedIssue[] {
  const located: LocatedIssue[] = [];
  for (const issue of issues) {
    const from = issue.at === undefined ? -1 : base + issue.at;
    const range =
      from >= 0 && doc.slice(from, from + issue.quote.length) === issue.quote
        ? { from, to: from + issue.quote.length }
        : findPassage(doc, issue.quote);
    if (range && range.from < range.to) located.push({ issue, from: range.from, to: range.to, passCategory: pass });
  }
  return located;
}
