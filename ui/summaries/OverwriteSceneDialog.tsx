/** The run's modal question before it overwrites a stored scene summary; the safe answer has the focus. */
import { useRef } from 'react';
import { useModalFocus } from '../kit/useModalFocus';
import type { PendingOverwrite } from './useSceneSummaryRun';

export function OverwriteSceneDialog({ question }: { question: PendingOverwrite }) {
  const { index, existingTitle, total, answer } = question;
  const dialog = useRef<HTMLDivElement>(null);
  useModalFocus(dialog, () => answer('cancel'));
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/60">
      <div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-labelledby="overwrite-scene-heading"
        className="w-[28rem] max-w-[90vw] rounded-lg border border-line bg-panel p-5 shadow-xl"
      >
        <h2 id="overwrite-scene-heading" className="mb-3 text-base font-semibold">
          Overwrite Scene {index}?
        </h2>
        <p className="mb-5 text-sm text-muted">
          A summary already exists for this scene ({total} scenes total):
          <br />
          <span className="text-ink">&quot;{existingTitle}&quot;</span>
        </p>
        <div className="flex justify-end gap-2 text-sm">
          <button
            type="button"
            title="Stop the auto-split loop (keeps what's already been generated)"
            onClick={() => answer('cancel')}
            className="btn"
          >
            Cancel All
          </button>
          <button
            type="button"
            data-autofocus
            title="Skip this scene; keep the existing summary"
            onClick={() => answer('no')}
            className="btn"
          >
            No (Skip)
          </button>
          <button
            type="button"
            title="Regenerate and overwrite this scene's summary"
            onClick={() => answer('yes')}
            className="btn btn-primary"
          >
            Yes (Overwrite)
          </button>
        </div>
      </div>
    </div>
  );
}
