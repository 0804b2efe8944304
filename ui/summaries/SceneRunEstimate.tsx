/** The scene-summaries run's estimate beside its toolbar button, from the chapter as it stands. */
import { EstimateLine } from '../kit/chat/EstimateLine';
import { SCENE_RUN_ASSUMPTION, sceneRunPlan } from './sceneRunEstimate';

export function SceneRunEstimate({ chapter, model }: { chapter: { text(): string }; model: string | null }) {
  return <EstimateLine model={model} calls={sceneRunPlan(chapter.text())} assumption={SCENE_RUN_ASSUMPTION} />;
}
