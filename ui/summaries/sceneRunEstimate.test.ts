import { describe, expect, it } from 'vitest';
import { countSceneBreaks, SCENE_REPLY_TOKENS, sceneRunPlan } from './sceneRunEstimate';

describe('scene-summaries run estimate', () => {
  it.each([
    ['no breaks', 'One scene only.\n', 0],
    ['dashes and stars', 'A\n---\nB\n  * * *\nC\n*****\nD\n', 2],
    ['two marks are no break', 'A\n--\nB\n', 0],
    ['mixed marks are no break', 'A\n-*-\nB\n', 0],
    ['a break inside a fence does not count', 'A\n```\n---\n```\nB\n---\nC\n', 1],
  ])('%s', (_name, text, breaks) => {
    expect(countSceneBreaks(text)).toBe(breaks);
  });

  it('plans one call a scene, rounded so typing does not change it', () => {
    const text = `${'a'.repeat(2500)}\n---\n${'b'.repeat(2400)}\n`;
    expect(sceneRunPlan(text)).toEqual([{ count: 2, prompt_chars: 3000, reply_tokens: SCENE_REPLY_TOKENS }]);
    expect(sceneRunPlan(`${text}more`)).toEqual(sceneRunPlan(text));
    expect(sceneRunPlan('No breaks here.')).toBeNull();
  });
});
