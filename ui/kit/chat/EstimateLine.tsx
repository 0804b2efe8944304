/**
 * "about $0.42 with deepseek-chat" where the author starts an expensive action: the text it would
 * send and a stated reply length, at the model's prices; "price unknown" where the catalogue has none.
 */
import { useEffect, useState } from 'react';
import { estimateCost, type CostEstimate, type PlannedCalls } from '../../api/spendApi';
import { estimateText } from './chatText';

export function EstimateLine({ model, calls, assumption }: { model: string | null; calls: PlannedCalls[] | null; assumption: string }) {
  const [estimate, setEstimate] = useState<CostEstimate | null>(null);
  const plan = calls ? JSON.stringify(calls) : '';
  useEffect(() => {
    setEstimate(null);
    if (!plan) return;
    const controller = new AbortController();
    // The estimate is a help, never a blocker: without one nothing is shown.
    estimateCost(model, JSON.parse(plan) as PlannedCalls[], controller.signal)
      .then(setEstimate)
      .catch(() => undefined);
    return () => controller.abort();
  }, [model, plan]);
  if (!estimate) return null;
  return (
    <span className="text-[0.7rem] text-dim" data-estimate title={`Estimated before it runs: ${assumption}`}>
      {estimateText(estimate)}
    </span>
  );
}
