import { useEffect } from 'react';
import { clearLastCost, useLastCost } from '../../api/aiCost';
import { CostLine } from './CostLine';

/** How long the cost of a finished action stays in view. */
const SHOWN_MS = 15_000;

/** What the last AI action cost, above the notices until the next one or a while has passed. */
export function CostNotice() {
  const cost = useLastCost();
  useEffect(() => {
    if (!cost) return;
    const timer = window.setTimeout(clearLastCost, SHOWN_MS);
    return () => window.clearTimeout(timer);
  }, [cost]);
  if (!cost) return null;
  return (
    <div role="status" aria-label="AI cost" className="pointer-events-none fixed bottom-16 left-1/2 z-40 -translate-x-1/2 rounded border border-line bg-panel px-2 py-1 shadow">
      <CostLine usage={cost.usage} label={cost.label} />
    </div>
  );
}
