/** The texts the Smart Advisor bar builds from numbers and state. */
import type { PassCategory } from '../editor';

/** A selection shorter than this runs the pass on the whole chapter. */
export const MIN_SELECTION_WORDS = 5;

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

export function selectionChipText(words: number): string {
  return `selection (${plural(words, 'word', 'words')})`;
}

export function issueBadgeText(count: number): string {
  return plural(count, 'issue', 'issues');
}

export function profileButtonText(count: number): string {
  return plural(count, 'profile', 'profiles');
}

/** What the bar says while a pass has run for `seconds`. */
export function progressText(seconds: number, onSelection: boolean, pass: PassCategory): string {
  if (seconds < 3) return onSelection ? 'Reading the selection...' : 'Reading the chapter...';
  if (seconds < 8) return 'Looking for issues...';
  if (seconds < 18) return `Reviewing for ${pass}...`;
  return 'Finishing up...';
}

export function noMatchMessage(returned: number): string {
  return `The model returned ${returned} issues but none of their quotes match the current chapter. Try saving recent edits and rerunning.`;
}

export const NO_SUBCATEGORY_MESSAGE = 'Pick at least one subcategory before running this pass.';
export const NO_ISSUES_MESSAGE = 'No issues found in the active subcategories.';

/** Characters of chapter the backend reads in one request; a longer chapter is read in parts. */
export const PASS_PART_CHARS = 24_000;
/** The reply length an estimate assumes for each part: a full list of issues. */
export const PASS_REPLY_TOKENS = 1_500;

/** The requests a whole-chapter pass would make, for its estimate; null for a chapter read at once. */
export function longPassPlan(chapterChars: number): { count: number; prompt_chars: number; reply_tokens: number }[] | null {
  if (chapterChars <= PASS_PART_CHARS) return null;
  return [{ count: Math.ceil(chapterChars / PASS_PART_CHARS), prompt_chars: PASS_PART_CHARS, reply_tokens: PASS_REPLY_TOKENS }];
}
