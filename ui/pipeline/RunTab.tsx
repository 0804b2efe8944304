/** The Run tab: the start form without a run; with one, the step list, verdicts, results and actions. */
import { AlertCircle, Info, Loader2, Play } from 'lucide-react';
import { ExistingMaterialDialog } from './ExistingMaterialDialog';
import { ModelRoutingPanel } from './ModelRoutingPanel';
import { OverrideSection } from './OverrideSection';
import { RunCost } from './RunCost';
import { GatePanel, PhaseOutputPanel } from './RunResults';
import { StepList } from './StepList';
import { clampedUnit, currentPhaseName, gateOf, isPerUnit, runCondition } from './pipelineModel';
import type { PipelineRun } from './usePipelineRun';

const boxClass = 'rounded-lg border px-3 py-2 text-sm';

function ErrorBoxes({ run }: { run: PipelineRun }) {
  const lastError = run.runState?.last_error;
  return (
    <>
      {run.error && (
        <div role="alert" className={`${boxClass} flex items-start gap-2 border-rose-500/40 bg-rose-500/10 text-danger`}>
          <AlertCircle size={16} className="mt-0.5 shrink-0" aria-hidden />
          <span className="min-w-0 break-words">{run.error}</span>
        </div>
      )}
      {lastError && (
        <div data-testid="last-error" className={`${boxClass} flex items-start gap-2 border-rose-500/40 bg-rose-500/10 text-danger`}>
          <span className="min-w-0 flex-1 break-words">{lastError}</span>
          {run.runState?.status === 'failed' && (
            <button type="button" className="btn shrink-0" disabled={run.loading} onClick={() => void run.reset()}>
              Start Fresh
            </button>
          )}
        </div>
      )}
      {run.notice && (
        <div role="status" className={`${boxClass} flex items-start gap-2 border-sky-500/40 bg-sky-500/10 text-sky-300`}>
          <Info size={16} className="mt-0.5 shrink-0" aria-hidden />
          <span>{run.notice}</span>
        </div>
      )}
    </>
  );
}

function StartForm({ run }: { run: PipelineRun }) {
  return (
    <div className="space-y-3 rounded-lg border border-dashed border-line p-4">
      <p className="text-sm font-medium">No pipeline run in progress.</p>
      <div className="space-y-1">
        <label htmlFor="pipeline-instructions" className="block text-sm font-medium">
          Custom Instructions (optional)
        </label>
        <textarea
          id="pipeline-instructions"
          className="field w-full"
          rows={4}
          value={run.instructions}
          onChange={(event) => run.setInstructions(event.target.value)}
          placeholder="e.g. 'Write in the style of Idrel Vaskomb. Focus on themes of isolation and memory. Target 90k words across 12 chapters.'"
        />
        <p className="text-xs text-muted">
          These instructions are appended to every phase's prompt — the LLM will honor them across bible, writer, and critic phases.
        </p>
      </div>
      <ModelRoutingPanel />
      <button type="button" className="btn btn-primary w-full" disabled={run.loading} onClick={() => void run.start()}>
        <Play size={14} aria-hidden />
        Start Run
      </button>
    </div>
  );
}

function Introduction() {
  return (
    <div className="space-y-3 text-sm text-muted">
      <p>The Tessaly pipeline runs the full novel-production sequence, gated by the deterministic completion gate:</p>
      <p className="font-mono text-xs text-ink">
        BIBLE → VOICE → EDITORIAL LOCK → (per chapter: ARCHITECT → WRITE → CRITICS → EDITORIAL → VERIFY) → ASSEMBLE → ADVERSARIAL READ →
        FINALIZE
      </p>
      <p>Each phase produces a gate-valid artifact. The pipeline never auto-advances past a FAIL — you approve each step.</p>
    </div>
  );
}

function ActionRow({ run }: { run: PipelineRun }) {
  const complete = run.runState?.status === 'complete';
  return (
    <div className="flex flex-wrap items-center gap-3">
      {!complete && !run.autoRunning && (
        <>
          <button type="button" className="btn btn-primary" disabled={run.advancing} onClick={() => void run.advanceOnce()}>
            {run.advancing ? <Loader2 size={14} className="animate-spin" aria-hidden /> : <Play size={14} aria-hidden />}
            {run.advancing ? 'Running...' : 'Run Next Phase'}
          </button>
          <button
            type="button"
            className="btn"
            title="Run all phases automatically until the pipeline completes or fails"
            disabled={run.advancing}
            onClick={() => void run.autoRun()}
          >
            Auto-run
          </button>
        </>
      )}
      {run.autoRunning && (
        <>
          <button type="button" className="btn border-rose-500/50 text-danger" onClick={run.stopAutoRun}>
            Stop Auto-run
          </button>
          <span className="flex items-center gap-2 text-sm text-muted">
            <Loader2 size={14} className="animate-spin" aria-hidden />
            Running pipeline automatically...
          </span>
        </>
      )}
      {complete && <span className="text-sm font-medium text-ok">Pipeline complete — COMPLETION_PASS written.</span>}
      {run.lastReply?.model_used && <span className="text-xs text-muted">model: {run.lastReply.model_used}</span>}
    </div>
  );
}

function ActiveRun({ run }: { run: PipelineRun }) {
  const state = run.runState!;
  const complete = state.status === 'complete';
  const unit = clampedUnit(state);
  const gate = gateOf(run.lastReply?.result);
  return (
    <>
      {state.instructions && (
        <div className={`${boxClass} border-line bg-surface`}>
          <p className="mb-1 text-xs font-semibold uppercase tracking-wide text-muted">Creative Brief</p>
          <p className="whitespace-pre-wrap">{state.instructions}</p>
        </div>
      )}
      <div>
        <p className="text-xs font-semibold uppercase tracking-wide text-muted">Current phase</p>
        <p className="text-xl font-semibold" data-testid="current-phase">
          {complete ? 'Run complete' : currentPhaseName(state)}
        </p>
        {!complete && unit !== undefined && isPerUnit(state.current_phase) && <p className="text-sm text-muted">Chapter {unit}</p>}
      </div>
      {gate && <GatePanel gate={gate} />}
      {run.lastReply?.result && <PhaseOutputPanel phase={run.lastReply.phase} result={run.lastReply.result} />}
      <ActionRow run={run} />
      <RunCost root={run.root} runState={state} />
      {!complete && !run.autoRunning && <OverrideSection run={run} />}
    </>
  );
}

export function RunTab({ run }: { run: PipelineRun }) {
  const condition = runCondition(run.runState);
  return (
    <div className="flex min-h-0 flex-1">
      <aside className="w-80 shrink-0 overflow-y-auto border-r border-line p-4">
        {condition === 'none' ? <StartForm run={run} /> : <StepList state={run.runState!} />}
      </aside>
      <div className="min-w-0 flex-1 space-y-4 overflow-y-auto p-5">
        <ErrorBoxes run={run} />
        {condition === 'none' ? <Introduction /> : <ActiveRun run={run} />}
      </div>
      {run.existing && (
        <ExistingMaterialDialog
          record={run.existing}
          onChoose={(mode) => void run.startWith(mode)}
          onCancel={run.closeExisting}
        />
      )}
    </div>
  );
}
