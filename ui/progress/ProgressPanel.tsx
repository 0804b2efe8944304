/**
 * `ProgressPanel`: the navigator's writing-progress bar, which opens into the completion
 * breakdown and today's words and tasks. It loads when shown, when the project changes and each
 * time it is opened; there is no timer.
 */
import { useEffect, useRef, useState } from 'react';
import { X } from 'lucide-react';
import { loadProgress, type DailyProgress, type ProgressSummary } from './progressApi';
import { barWidth, grouped, percentText, targetText } from './progressText';
import { ProgressBreakdown } from './ProgressBreakdown';
import { DailyBlock } from './DailyBlock';

interface ProgressPanelProps {
  projectPath: string;
  isOpen: boolean;
  onToggle(): void;
}

const SERIAL_NOTE = 'Writing Progress for serial fiction is being designed';

export function ProgressPanel({ projectPath, isOpen, onToggle }: ProgressPanelProps) {
  const [summary, setSummary] = useState<ProgressSummary | null>(null);
  const [daily, setDaily] = useState<DailyProgress | null>(null);
  const [error, setError] = useState<string | null>(null);
  const shownPath = useRef(projectPath);
  const loadedFor = useRef<string | null>(null);

  useEffect(() => {
    shownPath.current = projectPath;
    const newProject = loadedFor.current !== projectPath;
    if (!projectPath || (!newProject && !isOpen)) return;
    if (newProject) {
      setSummary(null);
      setDaily(null);
      setError(null);
    }
    loadedFor.current = projectPath;
    void loadProgress(projectPath).then((load) => {
      if (shownPath.current !== projectPath) return;
      if (load.summary) setSummary(load.summary);
      if (load.daily) setDaily(load.daily);
      setError(load.error);
    });
  }, [projectPath, isOpen]);

  const serial = summary?.is_serial === true;
  return (
    <div className="border-b border-line px-3 py-2.5">
      <button
        type="button"
        onClick={onToggle}
        aria-expanded={isOpen}
        title={serial ? SERIAL_NOTE : 'Click to expand the project completion breakdown'}
        className="w-full rounded-md px-2 py-1.5 text-left hover:bg-surface"
      >
        <div className="flex items-baseline justify-between text-xs">
          <span className="section-label">Progress</span>
          <span className="font-medium text-ink" data-testid="progress-percent">
            {serial ? 'serial' : percentText(summary?.percent)}
          </span>
        </div>
        <div className="mt-1.5 h-1.5 overflow-hidden rounded-full bg-surface" data-testid="progress-bar">
          {serial ? (
            <div
              className="h-full w-full"
              style={{
                background:
                  'repeating-linear-gradient(45deg, var(--color-bg-surface) 0 4px, var(--color-border) 4px 8px)',
              }}
            />
          ) : (
            <div className="h-full rounded-full bg-brand" style={{ width: `${barWidth(summary?.percent)}%` }} />
          )}
        </div>
        {summary && !serial && (
          <div className="mt-1 text-xs text-muted">
            {grouped(summary.manuscript.actual_words)} / {targetText(summary.manuscript.target_words)} words
          </div>
        )}
      </button>
      {isOpen && (
        <div className="mt-2 space-y-3 rounded-md border border-line bg-surface/60 p-3 text-xs" aria-label="Writing Progress">
          <div className="flex items-center justify-between">
            <h3 className="text-sm font-semibold text-ink">Writing Progress</h3>
            <button type="button" title="Close" aria-label="Close" onClick={onToggle} className="rounded p-0.5 text-muted hover:text-ink">
              <X size={14} />
            </button>
          </div>
          {error && (
            <p role="alert" className="text-danger">
              {error}
            </p>
          )}
          {serial ? (
            <div className="space-y-1.5 text-muted">
              <p className="font-medium text-ink">Serial fiction</p>
              <p>
                Writing Progress for serial fiction is being designed -- feedback welcome. Serials are profile-heavy and
                chapter-self-contained, so the percentage model used for other story types doesn't apply yet.
              </p>
              <p>Daily tracking (below) still works for serial projects.</p>
            </div>
          ) : summary ? (
            <ProgressBreakdown summary={summary} />
          ) : (
            <p className="text-muted">Loading...</p>
          )}
          <DailyBlock daily={daily} />
        </div>
      )}
    </div>
  );
}
