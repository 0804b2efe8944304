/** The Run tab: the start form without a run; with one, the step list, verdicts, results and actions. */
import { useState } from 'react';
import { AlertCircle, Info, Loader2, Play, Square } from 'lucide-react';
import { ModalFrame } from '../kit/dialogParts';
import { AssemblyPreviewPanel } from './AssemblyPreviewPanel';
import { ExistingMaterialDialog } from './ExistingMaterialDialog';
import { ModelRoutingPanel } from './ModelRoutingPanel';
import { OverrideSection } from './OverrideSection';
import { RunCost } from './RunCost';
import { RunEstimate } from './RunEstimate';
import { GatePanel, PhaseOutputPanel } from './RunResults';
import { StepList } from './StepList';
import { StepLog } from './StepLog';
import { clampedUnit, currentPhaseName, gateOf, isPerUnit, phaseLabel, runCondition } from './pipelineModel';
import type { PipelineRun } from './usePipelineRun';

const boxClass = 'rounded-lg border px-3 py-2 text-sm';

/** Starting over archives the run's files; the author confirms it first. */
function ConfirmStartFresh({ onConfirm, onCancel }: { onConfirm(): void; onCancel(): void }) {
  return (
    <ModalFrame
      title="Start the run over?"
      closeTooltip="Close"
      onClose={onCancel}
      width="max-w-md"
      footer={
        <>
          <button type="button" className="btn" onClick={onCancel}>
            Keep the run
          </button>
          <button type="button" className="btn btn-primary" onClick={onConfirm}>
            Start Fresh
          </button>
        </>
      }
    >
      <p className="text-sm">
        The run ends and its files move into an archive under pipeline/archive/, where the Outputs tab can open and restore them. Your
        manuscript is not touched.
      </p>
    </ModalFrame>
  );
}

function ErrorBoxes({ run }: { run: PipelineRun }) {
  const lastError = run.runState?.last_error;
  const [confirming, setConfirming] = useState(false);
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
            <button type="button" className="btn shrink-0" disabled={run.loading} onClick={() => setConfirming(true)}>
              Start Fresh
            </button>
          )}
        </div>
      )}
      {confirming && (
        <ConfirmStartFresh
          onCancel={() => setConfirming(false)}
          onConfirm={() => {
            setConfirming(false);
            void run.reset();
          }}
        />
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
      <RunEstimate root={run.root} runState={run.runState} />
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

function CancelPhaseButton({ run }: { run: PipelineRun }) {
  return (
    <button
      type="button"
      className="btn border-rose-500/50 text-danger"
      title="Stop the phase's model call; the run stays at this phase and runs it again next time"
      disabled={run.cancelling}
      onClick={() => void run.cancelPhase()}
    >
      <Square size={12} aria-hidden />
      Cancel phase
    </button>
  );
}

function ActionRow({ run }: { run: PipelineRun }) {
  const complete = run.runState?.status === 'complete';
  const runningPhase = run.runState?.running_phase;
  const elsewhere = !run.advancing && typeof runningPhase === 'string';
  return (
    <div className="flex flex-wrap items-center gap-3">
      {elsewhere && (
        <span role="status" className="flex items-center gap-2 text-sm text-muted">
          <Loader2 size={14} className="animate-spin" aria-hidden />
          {phaseLabel(runningPhase)} is running…
        </span>
      )}
      {(run.advancing || elsewhere) && <CancelPhaseButton run={run} />}
      {!complete && !run.autoRunning && !elsewhere && (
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

function ActiveRun({ run, projectPath }: { run: PipelineRun; projectPath: string }) {
  const state = run.runState!;
  const complete = state.status === 'complete';
  const unit = clampedUnit(state);
  const gate = gateOf(run.lastReply?.result);
  const [showAllSteps, setShowAllSteps] = useState(false);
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
      {!complete && state.current_phase === 'assemble' && <AssemblyPreviewPanel projectPath={projectPath} refreshKey={state.steps} />}
      <ActionRow run={run} />
      {!complete && !run.autoRunning && <RunEstimate root={run.root} runState={state} />}
      <RunCost root={run.root} runState={state} />
      {!complete && !run.autoRunning && <OverrideSection run={run} />}
      <StepLog log={Array.isArray(state.log) ? state.log : []} showAll={showAllSteps} onShowAll={() => setShowAllSteps(true)} />
    </>
  );
}

export function RunTab({ run, projectPath }: { run: PipelineRun; projectPath: string }) {
  const condition = runCondition(run.runState);
  return (
    <div className="flex min-h-0 flex-1">
      <aside className="w-80 shrink-0 overflow-y-auto border-r border-line p-4">
        {condition === 'none' ? <StartForm run={run} /> : <StepList state={run.runState!} />}
      </aside>
      <div className="min-w-0 flex-1 space-y-4 overflow-y-auto p-5">
        <ErrorBoxes run={run} />
        {condition === 'none' ? <Introduction /> : <ActiveRun run={run} projectPath={projectPath} />}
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
