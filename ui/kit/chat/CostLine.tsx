import { replyCostText, type ReplyUsage } from './chatText';

/**
 * The quiet line that says what an AI action cost: tokens in and out, and the price when known.
 * Every AI action shows its cost with it, the chat replies as well as passes, summaries and runs.
 */
export function CostLine({ usage, label, className = '' }: { usage: ReplyUsage | null | undefined; label?: string; className?: string }) {
  const cost = replyCostText(usage);
  if (!cost) return null;
  return (
    <p className={`text-[0.7rem] text-dim ${className}`} data-cost-line title="Tokens sent + received, and the estimated cost">
      {label ? `${label}: ${cost}` : cost}
    </p>
  );
}
