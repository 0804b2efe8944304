/** "Run so far": what the pipeline's calls since this run started cost, from the book's spend ledger. */
import { useEffect, useState } from 'react';
import type { ReplyUsage } from '../api/aiCost';
import { bookSpend, pipelineSpend, totalAsUsage } from '../api/spendApi';
import { CostLine } from '../kit/chat/CostLine';
import type { PipelineRunState } from './pipelineModel';

export function RunCost({ root, runState }: { root: string; runState: PipelineRunState | null }) {
  const startedAt = typeof runState?.started_at === 'string' ? runState.started_at : '';
  const [usage, setUsage] = useState<ReplyUsage | null>(null);
  useEffect(() => {
    if (!startedAt) return;
    let current = true;
    bookSpend(root, startedAt)
      .then((spend) => current && setUsage(spend.since ? totalAsUsage(pipelineSpend(spend.since.by_feature)) : null))
      .catch(() => current && setUsage(null));
    return () => {
      current = false;
    };
    // Each new run state (a step finished) brings the figure up to date.
  }, [root, startedAt, runState]);
  if (!startedAt) return null;
  return <CostLine usage={usage} label="Run so far" />;
}
