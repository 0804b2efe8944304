/** The run's phases in order, each marked done, current or pending. */
import { Check, Circle, Loader2 } from 'lucide-react';
import { PHASES, stepStatuses, type PipelineRunState } from './pipelineModel';

export function StepList({ state }: { state: PipelineRunState }) {
  const statuses = stepStatuses(state);
  const hasUnits = Array.isArray(state.units);
  return (
    <ol className="space-y-1" aria-label="Pipeline phases">
      {PHASES.map((phase, i) => {
        const status = statuses[i];
        return (
          <li
            key={phase.key}
            data-status={status}
            aria-current={status === 'current' ? 'step' : undefined}
            className={`flex items-start gap-2 rounded px-2 py-1.5 text-sm ${status === 'current' ? 'bg-brand/15 text-ink' : status === 'done' ? 'text-ink' : 'text-muted'}`}
          >
            <span className="mt-0.5 shrink-0">
              {status === 'done' ? (
                <Check size={14} className="text-ok" aria-label="done" />
              ) : status === 'current' ? (
                <Loader2 size={14} className="animate-spin text-brand" aria-label="current" />
              ) : (
                <Circle size={14} className="text-dim" aria-label="pending" />
              )}
            </span>
            <span className="min-w-0 [overflow-wrap:anywhere]">
              {phase.label}
              {hasUnits && phase.scope === 'per_unit' && <span className="text-muted"> (per chapter)</span>}
            </span>
          </li>
        );
      })}
    </ol>
  );
}
