/** `BackendDownBanner`: the red strip across the top while the local service does not answer. */
import { backendBase } from '../api/client';
import { backendStart } from './backendCommand';

const mono = 'font-mono text-[0.85em]';

export function BackendDownBanner({ onDismiss }: { onDismiss(): void }) {
  const { address, command } = backendStart(backendBase());
  return (
    <div
      role="alert"
      className="fixed inset-x-0 top-0 z-[80] flex items-start gap-3 border-b border-rose-500/50 bg-rose-950 px-5 py-3 text-sm text-rose-50 shadow-lg shadow-black/40"
    >
      <span className="relative mt-1.5 flex h-2.5 w-2.5 shrink-0" aria-hidden>
        <span className="absolute inline-flex h-full w-full animate-ping rounded-full bg-rose-400 opacity-75" />
        <span className="relative inline-flex h-2.5 w-2.5 rounded-full bg-rose-500" />
      </span>
      <div className="min-w-0 flex-1 space-y-1.5">
        <p>
          <strong>Backend not responding.</strong> Tessaly can't reach the local API at <code className={mono}>{address}</code>.
          Start it with
        </p>
        <pre className={`${mono} w-fit max-w-full overflow-x-auto rounded border border-rose-500/40 bg-black/40 px-3 py-1.5 whitespace-pre`}>{command}</pre>
        <p>
          from the <code className={mono}>backend/</code> folder.
        </p>
      </div>
      <button
        type="button"
        title="Hide this banner (it reappears if the backend goes down again)"
        onClick={onDismiss}
        className="shrink-0 rounded border border-rose-400/50 px-2.5 py-1 text-xs font-medium hover:bg-rose-500/20"
      >
        Dismiss
      </button>
    </div>
  );
}
