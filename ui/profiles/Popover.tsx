/** The small boxes that open under a help or tips button: a title, a close button and a scrolling body. */
import { X } from 'lucide-react';
import type { ReactNode } from 'react';

export function Popover({ title, onClose, children }: { title: string; onClose(): void; children: ReactNode }) {
  return (
    <div
      role="dialog"
      aria-label={title}
      className="absolute left-0 top-full z-30 mt-1 flex max-h-96 w-[28rem] max-w-[90vw] flex-col rounded-lg border border-line bg-panel text-sm shadow-2xl"
    >
      <div className="flex items-center justify-between border-b border-line px-3 py-2">
        <h3 className="font-semibold text-ink">{title}</h3>
        <button type="button" aria-label="Close" title="Close" onClick={onClose} className="rounded p-0.5 text-muted hover:text-ink">
          <X size={14} />
        </button>
      </div>
      <div className="min-h-0 space-y-2 overflow-y-auto px-3 py-2 text-muted">{children}</div>
    </div>
  );
}
