/**
 * The Chat tab (`PipelineCompanion`): a conversation with the pipeline companion, and at its right
 * (on windows at least 64 rem wide) the Steering column.
 */
import type { KeyboardEvent } from 'react';
import { AlertCircle, Loader2, Send } from 'lucide-react';
import type { ProjectRecord } from '../api/records';
import { MarkdownPreview } from '../editor';
import { currentPhaseName, plainUnit, type PipelineRunState } from './pipelineModel';
import { SteeringColumn } from './SteeringColumn';
import { usePipelineChat, type PipelineChat } from './usePipelineChat';
import type { PipelineRun } from './usePipelineRun';

interface PipelineCompanionProps {
  project: ProjectRecord;
  run: PipelineRun;
  viewedArtifact: string | null;
}

const EXAMPLES = [
  '“Make chapter 3 quieter and more interior — revise the brief.”',
  '“What did the voice experiment conclude and why?”',
  '“The critics flagged chapter 2 dialogue — re-run the writer for it.”',
];

function RunLine({ state, viewedArtifact }: { state: PipelineRunState | null; viewedArtifact: string | null }) {
  if (!state?.active) {
    return <p className="text-sm text-muted">No active run. Start one in the Run tab, then chat here to steer it.</p>;
  }
  const unit = plainUnit(state);
  return (
    <p className="text-sm text-muted" data-testid="chat-run-line">
      Run: <span className="text-ink">{state.status}</span> · phase <span className="text-ink">{currentPhaseName(state)}</span>
      {unit !== undefined && <> · chapter {unit}</>}
      {viewedArtifact && <> · viewing {viewedArtifact}</>}
    </p>
  );
}

function EmptyConversation() {
  return (
    <div className="space-y-2 rounded-lg border border-dashed border-line p-4 text-sm text-muted">
      <p className="font-semibold text-ink">Pipeline Companion</p>
      <p>Ask anything about the run, or request a change. Examples:</p>
      <ul className="space-y-1 pl-2 italic">
        {EXAMPLES.map((example) => (
          <li key={example}>{example}</li>
        ))}
      </ul>
      <p>I can see the run state and a summary of which artifacts exist.</p>
    </div>
  );
}

function Conversation({ chat }: { chat: PipelineChat }) {
  return (
    <div className="min-h-0 flex-1 space-y-3 overflow-y-auto py-3" aria-label="Conversation">
      {chat.messages.length === 0 && <EmptyConversation />}
      {chat.messages.map((message, i) => (
        <div key={i} className={`flex ${message.role === 'user' ? 'justify-end' : 'justify-start'}`}>
          <div
            data-role={message.role}
            className={`max-w-[85%] rounded-lg px-3 py-2 text-sm ${
              message.role === 'user' ? 'bg-brand/20 text-ink' : 'border border-line bg-surface text-ink'
            }`}
          >
            <MarkdownPreview content={message.content} />
          </div>
        </div>
      ))}
      {chat.suggestion && (
        <div className="space-y-2 rounded-lg border border-indigo-500/50 bg-indigo-500/10 p-3 text-sm">
          <p className="font-semibold text-indigo-300">Suggested new creative brief</p>
          <p className="whitespace-pre-wrap">{chat.suggestion}</p>
          <div className="flex gap-2">
            <button type="button" className="btn btn-primary" disabled={chat.applying} onClick={() => void chat.applySuggestion()}>
              Apply to Brief
            </button>
            <button type="button" className="btn" onClick={chat.dismissSuggestion}>
              Dismiss
            </button>
          </div>
        </div>
      )}
      {chat.sending && (
        <p className="flex items-center gap-2 text-sm text-muted">
          <Loader2 size={14} className="animate-spin" aria-hidden />
          Thinking…
        </p>
      )}
      {chat.error && (
        <p role="alert" className="flex items-center gap-2 text-sm text-danger">
          <AlertCircle size={14} aria-hidden />
          {chat.error}
        </p>
      )}
      <div ref={chat.endRef} />
    </div>
  );
}

function Composer({ chat }: { chat: PipelineChat }) {
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && !event.shiftKey) {
      event.preventDefault();
      void chat.send();
    }
  };
  return (
    <div className="space-y-1 border-t border-line pt-3">
      <div className="flex items-end gap-2">
        <textarea
          className="field min-w-0 flex-1 resize-none"
          rows={2}
          aria-label="Message to the pipeline companion"
          placeholder="Ask the pipeline companion, or request a change…"
          value={chat.draft}
          onChange={(event) => chat.setDraft(event.target.value)}
          onKeyDown={onKeyDown}
        />
        {chat.sending ? (
          <button type="button" className="btn" onClick={chat.cancel}>
            Cancel
          </button>
        ) : (
          <button type="button" className="btn btn-primary" aria-label="Send" disabled={!chat.draft.trim()} onClick={() => void chat.send()}>
            <Send size={14} aria-hidden />
          </button>
        )}
      </div>
      {chat.lastModel && <p className="text-xs text-muted">model: {chat.lastModel}</p>}
    </div>
  );
}

export function PipelineCompanion({ project, run, viewedArtifact }: PipelineCompanionProps) {
  const chat = usePipelineChat(project, run, viewedArtifact);
  return (
    <div className="flex min-h-0 flex-1">
      <div className="flex min-w-0 flex-1 flex-col p-4">
        <RunLine state={run.runState} viewedArtifact={viewedArtifact} />
        <Conversation chat={chat} />
        <Composer chat={chat} />
      </div>
      <SteeringColumn run={run} chat={chat} />
    </div>
  );
}
