/**
 * The run controls the pipeline screen holds while it is open: the run state last loaded, the
 * flags, the last advance reply, the Run tab's error, the custom instructions, the override editor
 * and the existing-material dialog, with the flows that drive the run one step at a time.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import { failureText } from '../api/client';
import type { ProjectRecord } from '../api/records';
import * as pipelineApi from './pipelineApi';
import {
  AUTO_RUN_MAX_STEPS,
  AUTO_RUN_PAUSE_MS,
  AUTO_RUN_PAUSED,
  clampedUnit,
  isPerUnit,
  type ExistingMaterial,
  type PhaseAdvanceReply,
  type PipelineRunState,
} from './pipelineModel';

export interface OverrideEditor {
  open: boolean;
  text: string;
  submitting: boolean;
}

const sleep = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

/** How often the screen looks again while a phase it did not start is running. */
export const RUNNING_PHASE_POLL_MS = 2000;

export function usePipelineRun(project: ProjectRecord) {
  const root = project.root_path;
  const [runState, setRunState] = useState<PipelineRunState | null>(null);
  const [loading, setLoading] = useState(true);
  const [advancing, setAdvancing] = useState(false);
  const [autoRunning, setAutoRunning] = useState(false);
  const [lastReply, setLastReply] = useState<PhaseAdvanceReply | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [instructions, setInstructions] = useState('');
  const [override, setOverrideEditor] = useState<OverrideEditor>({ open: false, text: '', submitting: false });
  const [existing, setExisting] = useState<ExistingMaterial | null>(null);
  const [cancelling, setCancelling] = useState(false);
  const continueAuto = useRef(false);
  const mounted = useRef(true);
  const starting = useRef(false);
  // Flows read the newest values when they run, not those of the render that started them.
  const latest = useRef({ root, runState, instructions, override });
  latest.current = { root, runState, instructions, override };

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      continueAuto.current = false;
    };
  }, []);

  const loadRunState = useCallback(async () => {
    try {
      const state = await pipelineApi.loadRunState(latest.current.root);
      setRunState(state ?? {});
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    setLoading(true);
    void loadRunState();
  }, [root, loadRunState]);

  // A phase running without this screen's advance (the author came back mid-phase): look again
  // until it ends, so the screen shows its outcome.
  const runningElsewhere = !advancing && typeof runState?.running_phase === 'string';
  useEffect(() => {
    if (!runningElsewhere) return;
    const timer = setTimeout(() => void loadRunState(), RUNNING_PHASE_POLL_MS);
    return () => clearTimeout(timer);
  }, [runningElsewhere, runState, loadRunState]);

  const startWith = useCallback(
    async (mode: 'fresh' | 'revise') => {
      setExisting(null);
      setLoading(true);
      setError(null);
      setNotice(null);
      setLastReply(null);
      try {
        await pipelineApi.startRun(latest.current.root, project.title, latest.current.instructions, mode);
        // The text became the run's brief; later advances carry only what is typed for them.
        setInstructions('');
        await loadRunState();
      } catch (failure) {
        setError(failureText(failure));
      } finally {
        setLoading(false);
      }
    },
    [project.title, loadRunState],
  );

  const start = useCallback(async () => {
    if (starting.current) return;
    starting.current = true;
    setLoading(true);
    try {
      try {
        const record = await pipelineApi.checkExisting(latest.current.root);
        if (record?.has_material === true) {
          setExisting(record);
          setLoading(false);
          return;
        }
      } catch {
        // Without an answer the run simply starts fresh.
      }
      await startWith('fresh');
    } finally {
      starting.current = false;
    }
  }, [startWith]);

  const advanceOnce = useCallback(async (overBudget: 'ask' | 'fail' = 'ask'): Promise<PhaseAdvanceReply | null> => {
    setAdvancing(true);
    setError(null);
    setNotice(null);
    try {
      const reply = (await pipelineApi.advancePhase(latest.current.root, latest.current.instructions, overBudget)) ?? {};
      setLastReply(reply);
      await loadRunState();
      return reply;
    } catch (failure) {
      setError(failureText(failure));
      return null;
    } finally {
      setAdvancing(false);
    }
  }, [loadRunState]);

  const autoRun = useCallback(async () => {
    setAutoRunning(true);
    continueAuto.current = true;
    let steps = 0;
    while (continueAuto.current && steps < AUTO_RUN_MAX_STEPS) {
      const reply = await advanceOnce('fail');
      steps += 1;
      if (!reply) break;
      await loadRunState();
      const status = reply.state?.status;
      if (status === 'complete' || status === 'failed') break;
      await sleep(AUTO_RUN_PAUSE_MS);
      if (steps === AUTO_RUN_MAX_STEPS && continueAuto.current && mounted.current) setNotice(AUTO_RUN_PAUSED);
    }
    continueAuto.current = false;
    setAutoRunning(false);
  }, [advanceOnce, loadRunState]);

  const stopAutoRun = useCallback(() => {
    continueAuto.current = false;
  }, []);

  const cancelPhase = useCallback(async () => {
    setCancelling(true);
    continueAuto.current = false;
    try {
      await pipelineApi.cancelPhase(latest.current.root);
    } catch (failure) {
      setError(failureText(failure, 'Could not cancel the phase.'));
    } finally {
      setCancelling(false);
    }
    await loadRunState();
  }, [loadRunState]);

  const editOverride = useCallback((change: Partial<OverrideEditor>) => {
    setOverrideEditor((current) => ({ ...current, ...change }));
  }, []);

  const applyOverride = useCallback(async () => {
    const { runState: state, override: editor, root: projectPath } = latest.current;
    const phase = state?.current_phase;
    if (!editor.text.trim() || !phase || editor.submitting) return;
    editOverride({ submitting: true });
    try {
      const chapter = isPerUnit(phase) ? clampedUnit(state) : undefined;
      try {
        await pipelineApi.setOverride(projectPath, phase, editor.text, chapter);
      } catch (failure) {
        setError(failureText(failure, 'Could not set override.'));
        return;
      }
      editOverride({ open: false, text: '' });
      await advanceOnce();
    } finally {
      editOverride({ submitting: false });
    }
  }, [advanceOnce, editOverride]);

  const reset = useCallback(async () => {
    setLoading(true);
    setError(null);
    setNotice(null);
    setLastReply(null);
    try {
      await pipelineApi.resetRun(latest.current.root);
    } catch {
      // A failed reset is not shown; the state below says where the run stands.
    }
    await loadRunState();
    setLoading(false);
  }, [loadRunState]);

  /** Sets the brief of the run state held (after "Apply to Brief"); nothing is reloaded. */
  const setHeldInstructions = useCallback((text: string) => {
    setRunState((state) => (state ? { ...state, instructions: text } : state));
  }, []);

  return {
    root,
    runState,
    loading,
    advancing,
    autoRunning,
    lastReply,
    error,
    notice,
    instructions,
    setInstructions,
    override,
    editOverride,
    existing,
    closeExisting: () => setExisting(null),
    loadRunState,
    start,
    startWith,
    advanceOnce,
    cancelPhase,
    cancelling,
    autoRun,
    stopAutoRun,
    applyOverride,
    reset,
    setHeldInstructions,
  };
}

export type PipelineRun = ReturnType<typeof usePipelineRun>;
