/** The trim and usage-preview panels that open under a trait block. */
import type { ReactNode } from 'react';
import { X } from 'lucide-react';
import { canApplyTrim, trimNote, type TrimResult } from './traitTools';

function Panel({ title, onClose, children }: { title: string; onClose(): void; children: ReactNode }) {
  return (
    <section aria-label={title} className="mt-2 rounded-md border border-line bg-surface px-3 py-2 text-sm">
      <div className="mb-1 flex items-center justify-between">
        <h4 className="text-xs font-semibold uppercase tracking-wide text-muted">{title}</h4>
        <button type="button" onClick={onClose} className="btn btn-ghost px-2 py-0.5 text-xs">
          <X size={12} /> Close
        </button>
      </div>
      {children}
    </section>
  );
}

interface TrimPanelProps {
  running: boolean;
  result: TrimResult | null;
  description: string;
  onApply(text: string): void;
  onClose(): void;
}

export function TrimPanel({ running, result, description, onApply, onClose }: TrimPanelProps) {
  const note = trimNote(result, description);
  return (
    <Panel title="Trim Suggestion" onClose={onClose}>
      {running ? (
        <p className="text-muted">Generating trim...</p>
      ) : (
        <>
          <p className={`whitespace-pre-wrap ${result?.failed ? 'text-danger' : 'text-ink'}`}>{result?.text}</p>
          {note && <p className="mt-1 text-xs text-muted">{note}</p>}
          {canApplyTrim(result, description) && (
            <button
              type="button"
              className="btn btn-primary mt-2 px-3 py-1 text-xs"
              title="Replace the current description with this trimmed version"
              onClick={() => onApply(result!.text.trim())}
            >
              Apply
            </button>
          )}
        </>
      )}
    </Panel>
  );
}

export function PreviewPanel({ running, text, onClose }: { running: boolean; text: string; onClose(): void }) {
  return (
    <Panel title="How AI uses this" onClose={onClose}>
      {running ? <p className="text-muted">Generating preview...</p> : <p className="whitespace-pre-wrap text-ink">{text}</p>}
    </Panel>
  );
}
