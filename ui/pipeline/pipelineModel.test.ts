import { describe, expect, it } from 'vitest';
import {
  artifactPaths,
  clampedUnit,
  criticLine,
  existingMaterialText,
  gateFailureLines,
  gateOf,
  isPerUnit,
  manifestLine,
  plainUnit,
  retargetNote,
  routingChoice,
  runCondition,
  stepStatuses,
  unitCounter,
  verdictClass,
} from './pipelineModel';

describe('current unit', () => {
  it.each([
    ['no units', { active: true }, undefined, undefined, null],
    ['empty units', { active: true, units: [] }, undefined, undefined, null],
    ['index absent', { active: true, units: [4, 5] }, 4, 4, 'Unit 1 / 2'],
    ['index inside', { active: true, units: [4, 5, 6], current_unit_index: 1 }, 5, 5, 'Unit 2 / 3'],
    ['index past the end', { active: true, units: [1, 2, 3], current_unit_index: 7 }, 3, undefined, 'Unit 3 / 3'],
    ['inactive run', { active: false, units: [1] }, 1, 1, null],
  ])('%s', (_name, state, clamped, plain, counter) => {
    expect(clampedUnit(state)).toBe(clamped);
    expect(plainUnit(state)).toBe(plain);
    expect(unitCounter(state)).toBe(counter);
  });
});

describe('phase steps', () => {
  it('marks phases before the current one done and those after pending', () => {
    expect(stepStatuses({ current_phase: 'writer' }).slice(3, 6)).toEqual(['done', 'current', 'pending']);
  });
  it('shows every phase done for a complete run, whatever the current phase', () => {
    expect(new Set(stepStatuses({ status: 'complete', current_phase: 'bible' }))).toEqual(new Set(['done']));
  });
  it('shows every phase pending for a phase outside the catalogue', () => {
    expect(new Set(stepStatuses({ current_phase: 'polish' }))).toEqual(new Set(['pending']));
    expect(new Set(stepStatuses(null))).toEqual(new Set(['pending']));
  });
  it('knows the per-unit phases exactly', () => {
    expect(['architect', 'writer', 'critics', 'editorial', 'verify_unit'].every(isPerUnit)).toBe(true);
    expect(['bible', 'assemble', 'finalize', 'polish', undefined].some(isPerUnit)).toBe(false);
  });
  it.each([
    [null, 'none'],
    [{ active: false, status: 'failed' }, 'none'],
    [{ active: true, status: 'running' }, 'in_progress'],
    [{ active: true, status: 'failed' }, 'failed'],
    [{ active: true, status: 'complete' }, 'complete'],
  ])('reads the run condition of %j as %s', (state, condition) => {
    expect(runCondition(state)).toBe(condition);
  });
});

describe('gates', () => {
  it('prefers `gate`, else builds one from `finalize_result`, whose own verdict wins', () => {
    expect(gateOf({ gate: { verdict: 'PASS' }, finalize_result: { finalize_verdict: 'FAIL' } })).toEqual({ verdict: 'PASS' });
    expect(gateOf({ finalize_result: { finalize_verdict: 'INCOMPLETE', chapter_failures: ['x'] } })).toMatchObject({
      verdict: 'INCOMPLETE',
      chapter_failures: ['x'],
    });
    expect(gateOf({ finalize_result: { finalize_verdict: 'FAIL', verdict: 'COMPLETE' } })?.verdict).toBe('COMPLETE');
    expect(gateOf({ gate: { chapter_failures: [] } })).toBeNull();
    expect(gateOf({ gate: 'PASS' })).toBeNull();
    expect(gateOf(undefined)).toBeNull();
  });
  it.each([
    ['PASS', 'success'],
    ['COMPLETE', 'success'],
    ['FAIL', 'failure'],
    ['INCOMPLETE', 'failure'],
    ['INVALIDATED', 'failure'],
    ['BROKEN', 'failure'],
    ['broken', 'warning'],
    ['FLAWED', 'warning'],
    ['pass', 'warning'],
    ['AUTHOR_CHAPTERS_KEPT', 'warning'],
  ])('classes the verdict %s as %s', (verdict, kind) => {
    expect(verdictClass(verdict)).toBe(kind);
  });
  it('lists eight failures and counts the rest', () => {
    const failures = Array.from({ length: 11 }, (_, i) => (i === 1 ? { chapter: 2 } : `Chapter ${i + 1} failed`));
    const lines = gateFailureLines({ chapter_failures: failures });
    expect(lines).toHaveLength(9);
    expect(lines[1]).toBe('{"chapter":2}');
    expect(lines[8]).toBe('...and 3 more');
    expect(gateFailureLines({ chapter_failures: 'x' })).toEqual([]);
  });
});

describe('phase output lines', () => {
  it('takes `artifact` first, then the strings of `artifacts`', () => {
    expect(artifactPaths({ artifact: 'a.md', artifacts: ['b.md', 3, null, 'c.json'] })).toEqual(['a.md', 'b.md', 'c.json']);
  });
  it('writes a critic line, with defaults for an empty summary', () => {
    expect(criticLine({ critic_type: 'show', verdict: 'PASS', located_findings: 2, gate_substance_ok: true })).toBe(
      'show: verdict=PASS findings=2 ✓',
    );
    expect(criticLine({})).toBe(': verdict=? findings=0 ✗');
  });
  it('reads the manifest', () => {
    expect(manifestLine({ manifest: { chapters_detected: 3, total_items: 38 } })).toBe('Manifest: 3 chapters, 38 check items');
    expect(manifestLine({})).toBeNull();
  });
});

describe('texts', () => {
  it.each([
    [{ chapter_count: 1, critic_count: 0 }, 'This project already has 1 chapter from a previous pipeline run.'],
    [{ chapter_count: 2, critic_count: 1 }, 'This project already has 2 chapters and 1 critic review from a previous pipeline run.'],
    [{ chapter_count: 0, critic_count: 10 }, 'This project already has 0 chapters and 10 critic reviews from a previous pipeline run.'],
  ])('existing material %j', (record, text) => {
    expect(existingMaterialText(record)).toBe(text);
  });
  it('names the re-target by phase key, with the chapter only when one was sent', () => {
    expect(retargetNote('writer', 2)).toBe('Re-targeted the run at writer (chapter 2). Click Run Next Phase in the Run tab to regenerate it.');
    expect(retargetNote('bible', undefined)).toBe('Re-targeted the run at bible. Click Run Next Phase in the Run tab to regenerate it.');
  });
  it('reads a routing entry, anything unknown as Default', () => {
    expect(routingChoice({ bible: 'critic', voice: 'writer', writer: 'other', critics: 3 }, 'bible')).toBe('critic');
    expect(routingChoice({ voice: 'writer' }, 'voice')).toBe('writer');
    expect(routingChoice({ writer: 'other' }, 'writer')).toBe('');
    expect(routingChoice({}, 'critics')).toBe('');
  });
});
