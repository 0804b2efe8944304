/** The Writing Companion's one backend operation: a turn of the chat about the author's text. */
import { api } from '../api/client';
import type { ContextChip } from '../api/records';
import type { ChatMessage, ReplyUsage } from '../kit/chat/chatText';
import { serverReturned } from './companionChat';

export interface EditorChatBody {
  category: 'chat';
  text_content: string;
  is_full_chapter: boolean;
  messages: ChatMessage[];
  context_chips: ContextChip[];
  model_id?: string;
  content_mode: string;
  project_path: string | null;
  /** Names the conversation whose chapter and chips the backend keeps between turns. */
  conversation_id: string;
  /** Set when this turn carries everything again after the backend lost the conversation. */
  context_resent?: boolean;
}

export interface EditorChatReply {
  reply?: string;
  model_used?: string;
  usage?: ReplyUsage;
  /** The backend no longer holds the conversation: send the turn again with all its context. */
  resend_context?: boolean;
}

export function postEditorChat(body: EditorChatBody, signal: AbortSignal): Promise<EditorChatReply | null> {
  return api.post<EditorChatReply | null>('/api/ai/editor-chat', body, { fallback: serverReturned }, { signal });
}
