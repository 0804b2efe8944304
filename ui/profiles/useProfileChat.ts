/**
 * The profile chat's conversation: in memory only, emptied whenever the editor opens another
 * profile (saving keeps it), when the mode changes and on Clear. A reply that arrives after the
 * conversation was emptied belongs to the old one and is dropped.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import { projectContentMode, type ProjectRecord } from '../api/records';
import type { ChatMessage, ReplyUsage } from '../kit/chat/chatText';
import { PROFILE_CHAT_LIMIT_MS, profileChatFailure, type BehaviorModeId } from './profileChat';
import { postProfileChat, type ExtractedTrait, type ProfileChatBody, type ProfileChatReply } from './profileChatApi';
import type { ProfileRecord } from './profileRecord';
import { profileContextText } from './profileText';
import { templateOf } from './profileTypes';

export interface ProfileChatMessage extends ChatMessage {
  usage?: ReplyUsage | null;
  /** The traits an "Extract Traits" answer found. */
  traits?: ExtractedTrait[];
}

type Post = (body: ProfileChatBody, signal: AbortSignal) => Promise<ProfileChatReply | null>;

/** The file a record is stored as: a new one starts a new conversation. */
const profileKey = (profile: ProfileRecord | null) => (profile ? `${profile.type}:${profile.filename}` : '');

export function useProfileChat(
  project: ProjectRecord,
  profile: ProfileRecord | null,
  post: Post = postProfileChat,
  conversationKey: string | number | null = null,
) {
  const [messages, setMessages] = useState<ProfileChatMessage[]>([]);
  const [input, setInput] = useState('');
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [waitingLabel, setWaitingLabel] = useState<string | null>(null);
  const [mode, setMode] = useState<BehaviorModeId>('chat');
  const [menuOpen, setMenuOpen] = useState(false);
  // Read synchronously: a second Enter in the same moment must not send twice, and a reply must
  // know whether its conversation still stands.
  const conversation = useRef<ProfileChatMessage[]>([]);
  const generation = useRef(0);
  const busy = useRef(false);
  const running = useRef<AbortController | null>(null);
  const latest = useRef(profile);
  latest.current = profile;

  const replace = useCallback((next: ProfileChatMessage[]) => {
    conversation.current = next;
    setMessages(next);
  }, []);

  const restart = useCallback(() => {
    generation.current += 1;
    running.current?.abort();
    running.current = null;
    busy.current = false;
    setSending(false);
    replace([]);
    setError(null);
  }, [replace]);

  // A profile renamed by a save keeps its conversation: the editor names it by a key of its own.
  const key = profile && conversationKey !== null ? `${profile.type}:#${conversationKey}` : profileKey(profile);
  useEffect(() => {
    restart();
    setInput('');
    setMode('chat');
    setMenuOpen(false);
  }, [key, restart]);

  async function send() {
    const open = latest.current;
    const question = input.trim();
    if (!open || !question || busy.current) return;
    busy.current = true;
    const own = generation.current;
    const asked = [...conversation.current, { role: 'user' as const, content: question }];
    replace(asked);
    setInput('');
    setSending(true);
    setError(null);
    setWaitingLabel(project.default_model || null);
    const controller = new AbortController();
    running.current = controller;
    let timedOut = false;
    const limit = window.setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, PROFILE_CHAT_LIMIT_MS);
    try {
      const reply = await post(
        {
          profile_name: open.name,
          profile_type: open.type,
          profile_content: profileContextText(open),
          messages: asked.map(({ role, content }) => ({ role, content })),
          behavior_mode: mode,
          content_mode: projectContentMode(project),
          section_labels: templateOf(open.type).map((section) => section.heading),
          project_path: project.root_path,
        },
        controller.signal,
      );
      if (own !== generation.current) return;
      replace([...asked, { role: 'assistant', content: reply?.reply ?? '', usage: reply?.usage ?? null, traits: reply?.traits ?? [] }]);
    } catch (failure) {
      if (own === generation.current) setError(profileChatFailure(failure, timedOut));
    } finally {
      window.clearTimeout(limit);
      if (own === generation.current) {
        running.current = null;
        busy.current = false;
        setSending(false);
      }
    }
  }

  return {
    messages,
    input,
    setInput,
    sending,
    error,
    waitingLabel,
    mode,
    menuOpen,
    toggleMenu: () => setMenuOpen((was) => !was),
    selectMode(next: BehaviorModeId) {
      setMode(next);
      setMenuOpen(false);
      restart();
    },
    clear: restart,
    send: () => void send(),
  };
}

export type ProfileChat = ReturnType<typeof useProfileChat>;
