/** The texts of a pipeline run's estimate: the total with its models, and each phase's share. */
import { estimateText, modelShortName } from '../kit/chat/chatText';

interface PricedPart {
  model: string | null;
  cost_usd: number | null;
}

/** The models the phases run on, by short name ("deepseek-chat + claude-haiku"). */
export function estimateModels(phases: PricedPart[]): string {
  const names = [...new Set(phases.map((p) => (p.model ? modelShortName(p.model) : 'no model set')))];
  return names.join(' + ');
}

/** "about $0.42 with deepseek-chat" for the whole run; "price unknown for …" when any phase's is. */
export function runTotalText(estimate: { phases: PricedPart[]; total: { cost_usd: number | null } }): string {
  return estimateText({ model: estimateModels(estimate.phases), cost_usd: estimate.total.cost_usd });
}

/** One phase's line: "about $0.05 with deepseek-chat", or why it cannot be priced. */
export function phaseEstimateText(phase: PricedPart): string {
  if (!phase.model) return 'no model set up for this phase';
  return estimateText({ model: phase.model, cost_usd: phase.cost_usd });
}
