/** Two versions of a document side by side, changed words marked, long unchanged stretches folded. */
import { useMemo } from 'react';
import { sideBySide, type Segment } from './sideBySide';

interface DiffViewProps {
  before: string;
  after: string;
  beforeLabel: string;
  afterLabel: string;
}

function Side({ segments, tone }: { segments: Segment[] | null; tone: 'removed' | 'added' }) {
  if (!segments) return <div className="bg-surface/40" />;
  const base = tone === 'removed' ? 'bg-rose-500/10' : 'bg-emerald-500/10';
  const mark = tone === 'removed' ? 'bg-rose-500/35 line-through decoration-rose-300/60' : 'bg-emerald-500/35';
  return (
    <div className={`whitespace-pre-wrap break-words px-2 py-1 ${base}`}>
      {segments.map((segment, index) =>
        segment.changed ? (
          <mark key={index} className={`${mark} rounded-sm text-ink`}>
            {segment.text}
          </mark>
        ) : (
          <span key={index}>{segment.text}</span>
        ),
      )}
    </div>
  );
}

export function DiffView({ before, after, beforeLabel, afterLabel }: DiffViewProps) {
  const rows = useMemo(() => sideBySide(before, after), [before, after]);
  const changes = rows.filter((row) => row.kind === 'changed').length;
  return (
    <div className="flex min-h-0 flex-col text-sm" aria-label="Comparison">
      <div className="grid grid-cols-2 gap-px border-b border-line text-xs font-semibold text-muted">
        <div className="px-2 py-1">{beforeLabel}</div>
        <div className="px-2 py-1">{afterLabel}</div>
      </div>
      {changes === 0 ? (
        <p className="px-2 py-4 text-center text-muted">No differences.</p>
      ) : (
        <div className="min-h-0 flex-1 overflow-y-auto font-serif">
          {rows.map((row, index) =>
            row.kind === 'same' ? (
              <div key={index} className="grid grid-cols-2 gap-px text-muted">
                <div className="whitespace-pre-wrap break-words px-2 py-1">{row.text}</div>
                <div className="whitespace-pre-wrap break-words px-2 py-1">{row.text}</div>
              </div>
            ) : row.kind === 'fold' ? (
              <div key={index} className="py-1 text-center text-xs text-dim">
                … {row.count} unchanged {row.count === 1 ? 'line' : 'lines'} …
              </div>
            ) : (
              <div key={index} className="grid grid-cols-2 gap-px">
                <Side segments={row.left} tone="removed" />
                <Side segments={row.right} tone="added" />
              </div>
            ),
          )}
        </div>
      )}
    </div>
  );
}
