/**
 * The requests a scene-summaries run would make, for its estimate: one a scene, each sending its
 * scene's text and answering a title and a short summary.
 */
import type { PlannedCalls } from '../api/spendApi';

/** The reply length an estimate assumes for each scene: a title and a paragraph or two. */
export const SCENE_REPLY_TOKENS = 300;

/** A line of three or more of the same "-" or "*" alone, as the backend divides scenes at. */
function isSceneBreak(line: string): boolean {
  const rest = line.trim();
  return rest.length >= 3 && (rest[0] === '-' || rest[0] === '*') && [...rest].every((c) => c === rest[0]);
}

/** The scene breaks outside code fences. */
export function countSceneBreaks(text: string): number {
  let breaks = 0;
  let fenced = false;
  for (const line of text.split('\n')) {
    const trimmed = line.trimStart();
    if (trimmed.startsWith('```') || trimmed.startsWith('~~~')) fenced = !fenced;
    else if (!fenced && isSceneBreak(line)) breaks += 1;
  }
  return breaks;
}

/** The planned calls; null for a chapter without scene breaks (the run offers a chapter summary instead). */
export function sceneRunPlan(text: string): PlannedCalls[] | null {
  const breaks = countSceneBreaks(text);
  if (breaks === 0) return null;
  const scenes = breaks + 1;
  // Rounded up to a thousand characters, so that typing does not ask again at every key.
  const sceneChars = Math.ceil(text.length / scenes / 1000) * 1000;
  return [{ count: scenes, prompt_chars: sceneChars, reply_tokens: SCENE_REPLY_TOKENS }];
}

export const SCENE_RUN_ASSUMPTION = `one request a scene sending its text, a reply of about ${SCENE_REPLY_TOKENS} tokens each`;
