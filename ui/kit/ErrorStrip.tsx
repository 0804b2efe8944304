import { X } from 'lucide-react';

/** The workspace's one error line under the header. */
export function ErrorStrip({ error, onDismiss }: { error: string | null; onDismiss(): void }) {
  if (!error) return null;
  return (
    <div role="alert" className="flex items-start gap-2 border-b border-rose-500/30 bg-rose-500/10 px-5 py-2 text-sm text-danger">
      <span className="min-w-0 flex-1 break-words">Error: {error}</span>
      <button type="button" aria-label="Dismiss error" onClick={onDismiss} className="rounded p-0.5 text-danger opacity-70 hover:opacity-100">
        <X size={14} />
      </button>
    </div>
  );
}
