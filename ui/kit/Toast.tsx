import { useEffect } from 'react';

/** A short notice centred at the bottom of the window; it goes away after `durationMs`. */
export function Toast({ text, onDone, durationMs = 4000 }: { text: string | null; onDone(): void; durationMs?: number }) {
  useEffect(() => {
    if (!text) return;
    const timer = window.setTimeout(onDone, durationMs);
    return () => window.clearTimeout(timer);
  }, [text, onDone, durationMs]);
  if (!text) return null;
  return (
    <div
      role="status"
      className="pointer-events-none fixed bottom-6 left-1/2 z-50 -translate-x-1/2 rounded-lg border border-line bg-panel px-4 py-2 text-sm text-ink shadow-2xl shadow-black/40"
    >
      {text}
    </div>
  );
}
