/** The profile chat's one backend operation. */
import { api } from '../api/client';
import type { ChatMessage, ReplyUsage } from '../kit/chat/chatText';
import type { BehaviorModeId } from './profileChat';

export interface ProfileChatBody {
  profile_name: string;
  profile_type: string;
  /** The profile context text of the open profile, full rendering. */
  profile_content: string;
  messages: ChatMessage[];
  behavior_mode: BehaviorModeId;
  content_mode: string;
  section_labels: string[];
  project_path: string;
}

/** A trait "Extract Traits" found, with the trait section it belongs in. */
export interface ExtractedTrait {
  section_key: string;
  section_heading: string;
  trait: string;
  description: string;
  importance: string;
}

export interface ProfileChatReply {
  reply?: string;
  model_used?: string;
  usage?: ReplyUsage;
  traits?: ExtractedTrait[];
}

export function postProfileChat(body: ProfileChatBody, signal: AbortSignal): Promise<ProfileChatReply | null> {
  return api.post<ProfileChatReply | null>('/api/ai/profile-chat', body, { fallback: (status) => (status ? `Server returned ${status}.` : 'The profile assistant could not be reached.') }, { signal });
}
