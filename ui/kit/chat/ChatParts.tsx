/**
 * The parts the right-hand chat panels (the Writing Companion and the profile chat) share: the
 * message rows, the waiting line, the growing input box and the send button.
 */
import { Send, Sparkles } from 'lucide-react';
import { useLayoutEffect, useRef, type KeyboardEvent, type ReactNode } from 'react';
import { CostLine } from './CostLine';
import { thinkingText, type ReplyUsage } from './chatText';

/** Tallest the input box grows before it scrolls. */
export const INPUT_MAX_HEIGHT_PX = 182;

/** The author's message: right-aligned plain text with the "W" badge. */
export function UserMessage({ content }: { content: string }) {
  return (
    <div className="flex items-start justify-end gap-2" data-message="user">
      <p className="max-w-[85%] rounded-lg bg-brand px-3 py-2 text-sm break-words whitespace-pre-wrap text-white">{content}</p>
      <span aria-hidden className="flex h-6 w-6 shrink-0 items-center justify-center rounded-full bg-surface text-xs font-semibold text-muted">
        W
      </span>
    </div>
  );
}

/** The AI's message: left-aligned with its icon; `children` is the rendered answer. */
export function AssistantMessage({ usage, children, after }: { usage?: ReplyUsage | null; children: ReactNode; after?: ReactNode }) {
  return (
    <div className="flex items-start gap-2" data-message="assistant">
      <Sparkles size={16} aria-hidden className="mt-2 shrink-0 text-brand" />
      <div className="max-w-[85%] min-w-0">
        <div className="rounded-lg border border-line bg-surface px-3 py-2 text-sm">{children}</div>
        {after}
        <CostLine usage={usage} className="mt-0.5 px-1" />
      </div>
    </div>
  );
}

/** The pulsing dot and "<model> thinking..." while a request runs; `children` follow it (Cancel). */
export function ThinkingLine({ modelId, children }: { modelId: string | null; children?: ReactNode }) {
  return (
    <div className="flex items-center gap-2 text-sm" role="status">
      <span aria-hidden className="h-2 w-2 animate-pulse rounded-full bg-brand" />
      <span className="text-muted">{thinkingText(modelId)}</span>
      {children}
    </div>
  );
}

interface ChatInputProps {
  value: string;
  onChange(value: string): void;
  /** Enter without Shift. */
  onSend(): void;
  placeholder: string;
  disabled: boolean;
  label: string;
  className?: string;
  /** Drawn inside the box's lower right corner (a length counter). */
  corner?: ReactNode;
}

/** A three-row box that grows with its text up to 182 pixels, then scrolls; Enter sends. */
export function ChatInput({ value, onChange, onSend, placeholder, disabled, label, className = '', corner }: ChatInputProps) {
  const box = useRef<HTMLTextAreaElement>(null);
  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    element.style.height = 'auto';
    element.style.height = `${Math.min(element.scrollHeight, INPUT_MAX_HEIGHT_PX)}px`;
  }, [value]);
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      onSend();
    }
  };
  return (
    <div className="relative min-w-0 flex-1">
      <textarea
        ref={box}
        rows={3}
        value={value}
        aria-label={label}
        placeholder={placeholder}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={onKeyDown}
        style={{ maxHeight: INPUT_MAX_HEIGHT_PX }}
        className={`field text-entry block resize-none overflow-y-auto ${className}`}
      />
      {corner}
    </div>
  );
}

export function SendButton({ title, disabled, onClick }: { title: string; disabled: boolean; onClick(): void }) {
  return (
    <button type="button" title={title} aria-label={title} disabled={disabled} onClick={onClick} className="btn btn-primary self-end px-2.5">
      <Send size={16} aria-hidden />
    </button>
  );
}
