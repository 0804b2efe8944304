/** The run's progress in the bottom right corner; it never takes the mouse. */
export function SceneSummaryProgressToast({ text }: { text: string }) {
  return (
    <div
      role="status"
      className="pointer-events-none fixed right-4 bottom-4 z-40 flex items-center gap-2 rounded-md border border-line bg-panel px-3 py-2 text-sm shadow-lg"
    >
      <span className="h-2 w-2 animate-pulse rounded-full bg-brand" aria-hidden="true" />
      <span>{text}</span>
    </div>
  );
}
