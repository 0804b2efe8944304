/** The Chat tab's Steering column: re-target the run at a phase, and the current brief. */
import { Loader2 } from 'lucide-react';
import { RERUN_CHOICES, isPerUnit, runCondition } from './pipelineModel';
import type { PipelineChat } from './usePipelineChat';
import type { PipelineRun } from './usePipelineRun';

export function SteeringColumn({ run, chat }: { run: PipelineRun; chat: PipelineChat }) {
  const state = run.runState;
  const active = runCondition(state) !== 'none';
  const units = state?.units ?? [];
  return (
    <aside aria-label="Steering" className="hidden w-72 shrink-0 space-y-4 overflow-y-auto border-l border-line p-4 lg:block">
      <div>
        <h2 className="text-sm font-semibold">Steering</h2>
        <p className="text-xs text-muted">
          Change the creative direction or regenerate material. The companion can propose these for you; apply them directly here too.
        </p>
      </div>
      <div className="space-y-2 rounded-lg border border-line p-3">
        <p className="text-sm font-semibold">Re-run a phase</p>
        <label className="block space-y-1 text-xs text-muted">
          <span>Phase</span>
          <select className="field w-full text-sm" value={chat.rerunPhaseKey} onChange={(event) => chat.setRerunPhaseKey(event.target.value)}>
            {RERUN_CHOICES.map((choice) => (
              <option key={choice.key} value={choice.key}>
                {choice.label}
              </option>
            ))}
          </select>
        </label>
        {isPerUnit(chat.rerunPhaseKey) && (
          <label className="block space-y-1 text-xs text-muted">
            <span>Chapter</span>
            <select
              className="field w-full text-sm"
              value={chat.chapterShown === undefined ? '' : String(chat.chapterShown)}
              onChange={(event) => chat.setRerunChapter(event.target.value ? Number(event.target.value) : undefined)}
            >
              {chat.chapterShown === undefined && <option value="" />}
              {units.map((unit) => (
                <option key={unit} value={unit}>
                  Chapter {unit}
                </option>
              ))}
            </select>
          </label>
        )}
        <button type="button" className="btn w-full" disabled={chat.rerunning || !active} onClick={() => void chat.retarget()}>
          {chat.rerunning && <Loader2 size={14} className="animate-spin" aria-hidden />}
          Re-target run
        </button>
        {chat.note && (
          <p role="status" className="text-xs text-ok">
            {chat.note}
          </p>
        )}
      </div>
      {active && state?.instructions && (
        <div className="space-y-1 rounded-lg border border-line p-3">
          <p className="text-sm font-semibold">Current creative brief</p>
          <p className="whitespace-pre-wrap text-xs">{state.instructions}</p>
        </div>
      )}
    </aside>
  );
}
