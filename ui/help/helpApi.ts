/** The help assistant's one backend operation. */
import { ApiFailure, api } from '../api/client';
import type { HelpMessage } from './helpChat';

const fallback = 'Failed to get response';

/** Asks the help backend; resolves with the answer's text. */
export async function askHelp(message: string, history: HelpMessage[]): Promise<string> {
  // Without `unreachable`, a backend that cannot be reached fails with the browser's own message.
  const reply = await api.post<{ reply?: unknown }>('/api/help/chat', { message, history }, { fallback });
  if (typeof reply?.reply !== 'string') throw new ApiFailure(fallback);
  return reply.reply;
}
