/** The companion's transcript: the empty state with its three suggestions, the messages, the waiting line and the error. */
import { MessageSquare } from 'lucide-react';
import { MarkdownPreview } from '../editor';
import { AssistantMessage, ThinkingLine, UserMessage } from '../kit/chat/ChatParts';
import { suggestedQuestions } from './companionChat';
import type { CompanionState } from './companionSession';

interface CompanionTranscriptProps {
  state: CompanionState;
  onSuggestion(question: string): void;
  onCancel(): void;
  onOpenSettings?: () => void;
}

export function CompanionTranscript({ state, onSuggestion, onCancel, onOpenSettings }: CompanionTranscriptProps) {
  const { messages, sending, error } = state;
  if (messages.length === 0 && !sending && !error) {
    return (
      <div className="flex flex-col items-center gap-2 px-4 py-8 text-center text-sm text-muted">
        <MessageSquare size={32} aria-hidden className="opacity-40" />
        <p className="font-medium text-ink">Writing Companion</p>
        <p>Try asking:</p>
        {suggestedQuestions.map((question) => (
          <button key={question} type="button" className="btn btn-ghost text-xs" onClick={() => onSuggestion(question)}>
            &quot;{question}&quot;
          </button>
        ))}
      </div>
    );
  }
  return (
    <div className="space-y-3 px-4 py-3">
      {messages.map((message, index) =>
        message.role === 'user' ? (
          <UserMessage key={index} content={message.content} />
        ) : (
          <AssistantMessage key={index} usage={message.usage}>
            <MarkdownPreview content={message.content} />
          </AssistantMessage>
        ),
      )}
      {sending && (
        <ThinkingLine modelId={state.modelLabel}>
          {state.showCancel && (
            <button type="button" title="Cancel this request" className="btn px-2 py-0.5 text-xs" onClick={onCancel}>
              Cancel
            </button>
          )}
        </ThinkingLine>
      )}
      {error && (
        <div role="alert" className="rounded-lg border border-red-500/50 bg-red-500/10 px-3 py-2 text-sm text-danger">
          <p>{error}</p>
          {error.includes('API key') && onOpenSettings && (
            <button type="button" className="btn mt-2 px-2 py-0.5 text-xs" onClick={onOpenSettings}>
              Open Settings
            </button>
          )}
        </div>
      )}
    </div>
  );
}
