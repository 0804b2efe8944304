/** Replacing the current phase's output with the author's own text, for that one phase. */
import { Loader2, X } from 'lucide-react';
import { clampedUnit, currentPhaseName, isPerUnit } from './pipelineModel';
import type { PipelineRun } from './usePipelineRun';

export function OverrideSection({ run }: { run: PipelineRun }) {
  const { override, editOverride } = run;
  const state = run.runState;
  if (!override.open) {
    return (
      <button type="button" className="text-sm text-brand underline-offset-2 hover:underline" onClick={() => editOverride({ open: true })}>
        Provide your own content for this phase instead of generating
      </button>
    );
  }
  const phase = state?.current_phase ?? '';
  const unit = clampedUnit(state);
  const chapter = isPerUnit(phase) && unit !== undefined ? ` — Chapter ${unit}` : '';
  return (
    <div className="space-y-2 rounded-lg border border-line bg-surface p-3" aria-label="Override">
      <div className="flex items-center">
        <p className="text-sm font-semibold">
          Override: {currentPhaseName(state)}
          {chapter}
        </p>
        <button
          type="button"
          className="btn btn-ghost ml-auto px-1.5 py-1"
          title="Close"
          aria-label="Close override"
          onClick={() => editOverride({ open: false })}
        >
          <X size={14} />
        </button>
      </div>
      <textarea
        className="field w-full font-mono text-sm"
        rows={8}
        aria-label="Override content"
        value={override.text}
        onChange={(event) => editOverride({ text: event.target.value })}
        placeholder={`Paste your ${phase} content here. It will be used instead of generating via the model.`}
      />
      <div className="flex gap-2">
        <button
          type="button"
          className="btn btn-primary"
          disabled={override.submitting || !override.text.trim()}
          onClick={() => void run.applyOverride()}
        >
          {override.submitting && <Loader2 size={14} className="animate-spin" aria-hidden />}
          Apply &amp; Run
        </button>
        <button type="button" className="btn" onClick={() => editOverride({ open: false, text: '' })}>
          Cancel
        </button>
      </div>
      <p className="text-xs text-muted">
        Your content replaces what the model would generate. It's processed the same way (written to disk, split into files for bible/voice,
        etc.) and then the pipeline continues normally. This is a one-shot override — the next phase uses the model.
      </p>
    </div>
  );
}
