/**
 * What the run will cost before it runs: the phases still to run (a whole run before one starts),
 * each priced with the model it runs on, and the assumption the figure rests on.
 */
import { useEffect, useState } from 'react';
import { estimateRun, type RunEstimate as Estimate } from './pipelineApi';
import type { PipelineRunState } from './pipelineModel';
import { phaseEstimateText, runTotalText } from './runEstimate';

export function RunEstimate({ root, runState }: { root: string; runState: PipelineRunState | null }) {
  const [estimate, setEstimate] = useState<Estimate | null>(null);
  const started = runState?.active === true;
  // A finished step or a re-targeted run changes what is left to run.
  const position = `${String(runState?.current_phase)}:${String(runState?.current_unit_index)}:${String(runState?.steps)}`;
  useEffect(() => {
    const controller = new AbortController();
    // The estimate is a help, never a blocker: without one nothing is shown.
    estimateRun(root, controller.signal)
      .then(setEstimate)
      .catch(() => setEstimate(null));
    return () => controller.abort();
  }, [root, position]);
  if (!estimate || estimate.phases.length === 0) return null;
  return (
    <div className="space-y-1 text-xs text-muted" data-run-estimate>
      <p title={`Estimated before it runs: ${estimate.assumption}`}>
        {started ? 'Estimated for the phases still to run' : 'Estimated for a whole run'}: {runTotalText(estimate)}
      </p>
      <p className="text-[0.7rem] text-dim">Assumes {estimate.assumption}.</p>
      <details>
        <summary className="cursor-pointer">Per phase</summary>
        <ul className="mt-1 space-y-0.5">
          {estimate.phases.map((phase) => (
            <li key={phase.phase}>
              {phase.label}: {phaseEstimateText(phase)} ({phase.calls.toLocaleString()} {phase.calls === 1 ? 'call' : 'calls'})
            </li>
          ))}
        </ul>
      </details>
    </div>
  );
}
