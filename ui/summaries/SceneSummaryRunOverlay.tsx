/** What the scene-summaries run shows over the window: its question, or else its progress. */
import { OverwriteSceneDialog } from './OverwriteSceneDialog';
import { SceneSummaryProgressToast } from './SceneSummaryProgressToast';
import type { SceneSummaryRun } from './useSceneSummaryRun';

export function SceneSummaryRunOverlay({ run }: { run: Pick<SceneSummaryRun, 'progress' | 'question'> }) {
  if (run.question) return <OverwriteSceneDialog question={run.question} />;
  if (run.progress) return <SceneSummaryProgressToast text={run.progress} />;
  return null;
}
