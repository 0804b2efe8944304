/**
 * The Writing Companion's rules that need no screen: which text a question takes along, the line
 * that says so, and how a failed request reads.
 */
import { ApiFailure } from '../api/client';

/** Milliseconds before "Cancel" shows, and the client's time limit. */
export const CANCEL_AFTER_MS = 20_000;
export const TIME_LIMIT_MS = 180_000;

export const suggestedQuestions = [
  'What do you think of this passage?',
  'Help me brainstorm what happens next',
  'How could I make this scene stronger?',
] as const;

/** The key of an established chapter: its project and its file, so no other chapter shares it. */
export function chapterKey(rootPath: string, filename: string): string {
  return `${rootPath}\n${filename}`;
}

export interface TurnText {
  text: string;
  isFullChapter: boolean;
}

/**
 * The text a question takes along: the trimmed selection when there is one; else the whole
 * chapter when the switch is on and the conversation does not hold this chapter yet; else none.
 */
export function chooseTurnText(selection: string, includeChapter: boolean, chapterEstablished: boolean, chapterText: () => string | null): TurnText {
  const selected = selection.trim();
  if (selected) return { text: selected, isFullChapter: false };
  if (includeChapter && !chapterEstablished) {
    const whole = chapterText();
    if (whole !== null) return { text: whole, isFullChapter: true };
  }
  return { text: '', isFullChapter: false };
}

export type ContextLine =
  | { kind: 'selection'; text: string; chars: number }
  | { kind: 'chapter'; text: string; showSwitch: true }
  | { kind: 'none'; text: string };

/** The line above the attached context: what the next question will take along. */
export function contextLine(selection: string, chapterOpen: boolean, includeChapter: boolean, chapterEstablished: boolean): ContextLine {
  if (selection.trim()) {
    return { kind: 'selection', text: chapterEstablished ? 'Selection (new context)' : 'Using selected text', chars: selection.length };
  }
  if (!chapterOpen) return { kind: 'none', text: 'Open a chapter to start' };
  const text = chapterEstablished ? 'Chapter text (established)' : includeChapter ? 'Full chapter will be sent' : 'Chapter text not included';
  return { kind: 'chapter', text, showSwitch: true };
}

/** A failed reply without `detail`. */
export function serverReturned(status: number): string {
  return `Server returned ${status}.`;
}

export type AbortReason = 'author' | 'time' | 'cleared';

/** The text a failed turn shows; null when nothing is to be shown (the conversation was cleared). */
export function failureText(error: unknown, aborted: AbortReason | null): string | null {
  if (aborted === 'cleared') return null;
  if (aborted === 'author') return 'Request cancelled. Rephrase your message and try again.';
  if (aborted === 'time') return 'Request timed out after 180 seconds. Try fewer attachments or a shorter selection.';
  if (error instanceof ApiFailure) {
    const notJson = error.payload === undefined || error.payload === null;
    if (error.status === 502 || error.status === 503) {
      if (notJson) return "The AI service returned an error. The text may exceed the model's context window.";
    }
    if (error.status === undefined && /failed to fetch/i.test(error.message)) {
      return 'Could not reach the backend. Check that it is running on port 8000.';
    }
    return error.message || 'Chat request failed.';
  }
  if (error instanceof Error && /failed to fetch/i.test(error.message)) return 'Could not reach the backend. Check that it is running on port 8000.';
  return error instanceof Error && error.message ? error.message : 'Chat request failed.';
}
