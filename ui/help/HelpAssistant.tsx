/**
 * `HelpAssistant`: a round help button in the lower right corner that opens a small chat about
 * the application. Answers come from the backend's guide; the conversation stays while the
 * working layout is shown.
 */
import { Loader2, MessageCircle, Send, X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { CostLine } from '../kit/chat/CostLine';
import { useHelpChat } from './useHelpChat';

// Above the workspace, its dialogs and the start-up banners.
const layer = 'fixed right-4 bottom-4 z-[70]';

export function HelpAssistant() {
  const [open, setOpen] = useState(false);
  const chat = useHelpChat();
  const transcript = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const box = transcript.current;
    if (box) box.scrollTop = box.scrollHeight;
  }, [chat.messages, chat.waiting, open]);

  useEffect(() => {
    if (open && !chat.waiting) input.current?.focus();
  }, [open, chat.waiting]);

  if (!open) {
    return (
      <button
        type="button"
        title="Help"
        aria-label="Help"
        onClick={() => setOpen(true)}
        className={`${layer} flex h-12 w-12 items-center justify-center rounded-full bg-brand text-white shadow-lg shadow-black/40 hover:brightness-110`}
      >
        <MessageCircle size={22} aria-hidden />
      </button>
    );
  }

  return (
    <section
      aria-label="Help Assistant"
      onKeyDown={(event) => {
        if (event.key === 'Escape') setOpen(false);
      }}
      className={`${layer} flex h-[500px] w-[24rem] max-w-[calc(100vw-2rem)] flex-col overflow-hidden rounded-xl border border-line bg-panel text-ink shadow-2xl shadow-black/50`}
    >
      <header className="flex items-center gap-2 border-b border-line px-4 py-3">
        <MessageCircle size={18} className="text-brand" aria-hidden />
        <h2 className="flex-1 text-sm font-semibold">Help Assistant</h2>
        <button
          type="button"
          title="Close"
          aria-label="Close help"
          onClick={() => setOpen(false)}
          className="rounded p-1 text-muted hover:bg-surface hover:text-ink"
        >
          <X size={16} />
        </button>
      </header>

      <div ref={transcript} role="log" className="min-h-0 flex-1 space-y-3 overflow-y-auto px-4 py-3 text-sm">
        {chat.messages.length === 0 && !chat.waiting ? (
          <div className="flex h-full flex-col items-center justify-center gap-2 text-center text-muted">
            <MessageCircle size={36} className="opacity-30" aria-hidden />
            <p className="text-ink">Ask me anything about Tessaly Studio!</p>
            <p className="text-xs">Features, pipeline, profiles, export...</p>
          </div>
        ) : (
          chat.messages.map((message, index) => (
            <div key={index} className={message.role === 'user' ? 'flex justify-end' : 'flex flex-col items-start'}>
              <p
                data-message={message.role}
                className={`max-w-[85%] rounded-lg px-3 py-2 break-words whitespace-pre-wrap ${
                  message.role === 'user' ? 'bg-brand text-white' : 'border border-line bg-surface text-ink'
                }`}
              >
                {message.content}
              </p>
              <CostLine usage={message.usage} className="mt-0.5 px-1" />
            </div>
          ))
        )}
        {chat.waiting && (
          <div className="flex justify-start">
            <p className="flex items-center gap-2 rounded-lg border border-line bg-surface px-3 py-2 text-muted">
              <Loader2 size={14} className="animate-spin" aria-hidden />
              Thinking...
            </p>
            <button type="button" className="btn ml-2 px-2 text-xs" onClick={chat.cancel}>
              Cancel
            </button>
          </div>
        )}
      </div>

      <form
        className="flex items-center gap-2 border-t border-line px-3 py-3"
        onSubmit={(event) => {
          event.preventDefault();
          void chat.ask();
        }}
      >
        <input
          ref={input}
          value={chat.input}
          onChange={(event) => chat.setInput(event.target.value)}
          placeholder="Ask about features, pipeline, profiles..."
          aria-label="Question"
          disabled={chat.waiting}
          className="field text-entry min-w-0 flex-1"
        />
        <button
          type="submit"
          title="Send"
          aria-label="Send"
          disabled={chat.waiting || !chat.input.trim()}
          className="btn btn-primary px-2.5"
        >
          <Send size={16} aria-hidden />
        </button>
      </form>
    </section>
  );
}
