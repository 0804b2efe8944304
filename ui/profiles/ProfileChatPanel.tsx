/**
 * `ProfileChatPanel`: the right-hand column of the profile editor, a conversation with the AI
 * about the open profile in one of four modes. It never changes the profile by itself: "Add"
 * beside an extracted trait is the author's own edit.
 */
import { ChevronsRight, MessageSquare } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import type { ProjectRecord } from '../api/records';
import { MarkdownPreview } from '../editor';
import { AssistantMessage, ChatInput, SendButton, ThinkingLine, UserMessage } from '../kit/chat/ChatParts';
import { PanelWidthToggle } from '../kit/preferences/PanelWidthToggle';
import { panelWidthPx, profileBuilderChatWidthKey, usePanelWidth } from '../kit/preferences/panelWidth';
import { ChatModeSelector } from './ChatModeSelector';
import { ExtractedTraits } from './ExtractedTraits';
import { inputCounter, inputTone, profileChatSuggestions } from './profileChat';
import type { ExtractedTrait } from './profileChatApi';
import type { FocusedSection } from './profileEditorState';
import type { ProfileRecord } from './profileRecord';
import { templateOf } from './profileTypes';
import { useProfileChat } from './useProfileChat';

export interface ProfileChatPanelProps {
  project: ProjectRecord;
  /** The open record, unsaved edits included (its context text is what the chat sends). */
  profile: ProfileRecord | null;
  /** The section that last had focus in the editor. */
  focusedSection: FocusedSection | null;
  /** Adds an extracted trait to the open profile as a trait block. */
  onAddTrait(trait: ExtractedTrait): void;
  /** Names the open profile across renames; a new key starts a new conversation. By default the profile's file. */
  conversationKey?: string | number;
}

const tones = { none: '', amber: 'border-amber-400', red: 'border-red-500' } as const;
const counterTones = { none: 'text-muted', amber: 'text-warn', red: 'text-danger' } as const;

export function ProfileChatPanel({ project, profile, focusedSection, onAddTrait, conversationKey }: ProfileChatPanelProps) {
  const chat = useProfileChat(project, profile, undefined, conversationKey);
  const [width, setWidth] = usePanelWidth(profileBuilderChatWidthKey);
  const [collapsed, setCollapsed] = useState(false);
  const end = useRef<HTMLDivElement>(null);
  const traitSections = new Set(profile ? templateOf(profile.type).filter((s) => s.hasTraitBlocks).map((s) => s.key) : []);

  useEffect(() => {
    const timer = window.setTimeout(() => end.current?.scrollIntoView?.({ block: 'end', behavior: 'smooth' }), 50);
    return () => window.clearTimeout(timer);
  }, [chat.messages.length, chat.sending]);

  if (collapsed) {
    return (
      <button
        type="button"
        title="Expand the Profile Chat panel"
        onClick={() => setCollapsed(false)}
        className="flex w-9 shrink-0 items-center justify-center border-l border-line bg-panel text-xs text-muted hover:text-ink"
      >
        <span className="rotate-180 [writing-mode:vertical-rl]">Profile Chat</span>
      </button>
    );
  }

  const length = chat.input.length;
  const tone = inputTone(length);
  const counter = inputCounter(length);
  return (
    <aside
      aria-label="Profile Chat"
      style={{ width: panelWidthPx[width] }}
      className="relative flex shrink-0 flex-col border-l border-line bg-panel transition-[width] duration-200"
    >
      <PanelWidthToggle width={width} setWidth={setWidth} />
      <header className="border-b border-line px-4 py-3">
        <div className="flex items-center gap-2">
          <h2 className="text-sm font-semibold">Profile Chat</h2>
          {focusedSection && (
            <span
              className="truncate rounded-full border border-line px-2 py-0.5 text-xs text-muted"
              title={`Writer is focused on the "${focusedSection.heading}" section`}
            >
              {focusedSection.heading}
            </span>
          )}
          <span className="flex-1" />
          {chat.messages.length > 0 && (
            <button type="button" title="Clear the conversation" className="btn btn-ghost px-2 py-0.5 text-xs" onClick={chat.clear}>
              Clear
            </button>
          )}
          <button
            type="button"
            title="Collapse the chat panel"
            aria-label="Collapse the chat panel"
            onClick={() => setCollapsed(true)}
            className="rounded p-1 text-muted hover:text-ink"
          >
            <ChevronsRight size={16} aria-hidden />
          </button>
        </div>
        <p className="mt-1 text-xs text-muted">Session-only. Pick a mode below, then ask your question.</p>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto px-4 py-3" role="log" aria-label="Conversation">
        {!profile ? (
          <p className="text-sm text-muted">Open a profile to start chatting.</p>
        ) : chat.messages.length === 0 && !chat.sending ? (
          <div className="flex flex-col items-center gap-2 py-6 text-center text-sm text-muted">
            <MessageSquare size={30} aria-hidden className="opacity-40" />
            <p className="font-medium text-ink">Profile Companion</p>
            <p>Pick a behavior mode below and type your question.</p>
            <div className="mt-2 w-full rounded-lg border border-line p-2">
              <p className="mb-1 text-xs">Try asking:</p>
              {profileChatSuggestions.map((question) => (
                <button key={question} type="button" className="btn btn-ghost w-full text-xs" onClick={() => chat.setInput(question)}>
                  &quot;{question}&quot;
                </button>
              ))}
            </div>
          </div>
        ) : (
          <div className="space-y-3">
            {chat.messages.map((message, index) =>
              message.role === 'user' ? (
                <UserMessage key={index} content={message.content} />
              ) : (
                <AssistantMessage
                  key={index}
                  usage={message.usage}
                  after={message.traits?.length ? <ExtractedTraits traits={message.traits} sectionKeys={traitSections} onAdd={onAddTrait} /> : null}
                >
                  <MarkdownPreview content={message.content} />
                </AssistantMessage>
              ),
            )}
          </div>
        )}
        {chat.sending && (
          <div className="mt-3">
            <ThinkingLine modelId={chat.waitingLabel} />
          </div>
        )}
        {chat.error && (
          <div role="alert" className="mt-3 rounded-lg border border-red-500/50 bg-red-500/10 px-3 py-2 text-sm text-danger">
            {chat.error}
          </div>
        )}
        <div ref={end} />
      </div>
      <ChatModeSelector currentMode={chat.mode} open={chat.menuOpen} onToggleOpen={chat.toggleMenu} onSelectMode={chat.selectMode} />
      <div className="flex items-end gap-2 p-3">
        <ChatInput
          value={chat.input}
          onChange={chat.setInput}
          onSend={chat.send}
          label="Message to the Profile Chat"
          placeholder={profile ? 'Ask about this profile... (Enter to send)' : 'Open a profile first'}
          disabled={!profile || chat.sending}
          className={`${tones[tone]} ${counter ? 'pb-6' : ''}`}
          corner={counter && <span className={`pointer-events-none absolute right-2 bottom-1.5 text-[0.7rem] ${counterTones[tone]}`}>{counter}</span>}
        />
        <SendButton title="Send message (Enter)" disabled={!profile || !chat.input.trim() || chat.sending} onClick={chat.send} />
      </div>
    </aside>
  );
}
