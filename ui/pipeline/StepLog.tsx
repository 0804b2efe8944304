/** The run's step log: every step, newest first, with its verdict, warnings, time and cost. */
import { stepCost, stepTitle, stepWarnings, verdictClass, type StepLogEntry } from './pipelineModel';

const VERDICT_TONES = {
  success: 'bg-emerald-500/15 text-ok',
  failure: 'bg-rose-500/15 text-danger',
  warning: 'bg-amber-500/15 text-warn',
} as const;

/** How many steps the log shows at first; the rest behind "Show all". */
const STEPS_SHOWN = 12;

export function StepLog({ log, showAll, onShowAll }: { log: StepLogEntry[]; showAll: boolean; onShowAll(): void }) {
  if (log.length === 0) return null;
  const newestFirst = [...log].reverse();
  const shown = showAll ? newestFirst : newestFirst.slice(0, STEPS_SHOWN);
  return (
    <section aria-label="Step log" className="space-y-2">
      <h2 className="text-xs font-semibold uppercase tracking-wide text-muted">Step log</h2>
      <ol className="space-y-1.5">
        {shown.map((entry, i) => {
          const verdict = entry.verdict || entry.outcome || '';
          const warnings = stepWarnings(entry);
          return (
            <li key={`${entry.step ?? 0}-${i}`} className="rounded border border-line bg-surface px-3 py-1.5 text-sm" data-testid="step-log-entry">
              <div className="flex flex-wrap items-center gap-2">
                <span className="font-medium">{stepTitle(entry)}</span>
                <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${VERDICT_TONES[verdictClass(verdict)]}`}>{verdict}</span>
                <span className="ml-auto text-xs text-muted">{stepCost(entry)}</span>
              </div>
              {warnings.length > 0 && (
                <ul className="mt-1 list-disc space-y-0.5 pl-5 text-xs text-warn">
                  {warnings.map((warning, k) => (
                    <li key={k} className="break-words">
                      {warning}
                    </li>
                  ))}
                </ul>
              )}
            </li>
          );
        })}
      </ol>
      {!showAll && log.length > STEPS_SHOWN && (
        <button type="button" className="btn btn-ghost text-xs" onClick={onShowAll}>
          Show all {log.length} steps
        </button>
      )}
    </section>
  );
}
