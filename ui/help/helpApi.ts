/** The help assistant's one backend operation. */
import type { ReplyUsage } from '../api/aiCost';
import { ApiFailure, api } from '../api/client';
import type { HelpMessage } from './helpChat';

const fallback = 'Failed to get response';

/** Asks the help backend; resolves with the answer's text and what the model's answer cost. */
export async function askHelp(
  message: string,
  history: HelpMessage[],
  signal?: AbortSignal,
): Promise<{ content: string; usage: ReplyUsage | null }> {
  const body = { message, history: history.map(({ role, content }) => ({ role, content })) };
  // Without `unreachable`, a backend that cannot be reached fails with the browser's own message.
  const reply = await api.post<{ reply?: unknown; source?: unknown; usage?: ReplyUsage }>('/api/help/chat', body, { fallback }, { signal });
  if (typeof reply?.reply !== 'string') throw new ApiFailure(fallback);
  return { content: reply.reply, usage: reply.source === 'ai' ? (reply.usage ?? null) : null };
}
