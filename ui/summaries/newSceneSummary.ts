/** The New Scene Summary dialog's rules: the next free scene number, where a save goes, and what it asks first. */
import type { SceneSummaryHeader } from './summariesApi';

/** 1 for a chapter without scene summaries, else one past the highest stored number. */
export function nextFreeSceneNumber(existing: readonly SceneSummaryHeader[]): number {
  return existing.length === 0 ? 1 : Math.max(...existing.map((scene) => scene.index)) + 1;
}

export type SaveMode = 'new' | 'replace';

/** The scene number a save stores: the chosen scene when replacing (the next free one if none is chosen). */
export function saveTarget(mode: SaveMode, chosen: number | null, nextFree: number): number {
  return mode === 'replace' && chosen !== null ? chosen : nextFree;
}

/** The question before replacing; null in `new` mode, which does not ask. */
export function saveQuestion(mode: SaveMode, target: number, existing: readonly SceneSummaryHeader[]): string | null {
  if (mode === 'new') return null;
  const scene = existing.find((entry) => entry.index === target);
  return scene ? `Replace the existing summary for Scene ${target} ("${scene.title}")?` : `Save as Scene ${target}?`;
}
