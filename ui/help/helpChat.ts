/** The help conversation's pure rules: what a question carries along, and how failures read. */
import type { ReplyUsage } from '../api/aiCost';

export interface HelpMessage {
  role: 'user' | 'assistant';
  content: string;
  /** What a model's answer cost; absent for the guide's own text. */
  usage?: ReplyUsage | null;
}

/** How many earlier messages travel with a question. */
export const HISTORY_WINDOW = 10;

/** The messages sent as `history`: the last ten of the conversation before the new question. */
export function historyFor(conversation: readonly HelpMessage[]): HelpMessage[] {
  return conversation.slice(-HISTORY_WINDOW);
}

/** The assistant message that stands in the conversation for a failure. */
export function failureMessage(error: unknown): HelpMessage {
  const text = error instanceof Error && error.message ? error.message : 'Unknown error';
  return { role: 'assistant', content: `Error: ${text}` };
}
