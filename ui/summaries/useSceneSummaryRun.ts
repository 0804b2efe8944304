/**
 * The workspace's side of the scene-summaries run: its progress text, its pending overwrite
 * question, and `runSceneSummaries` bound to the open project and chapter.
 */
import { useCallback, useRef, useState } from 'react';
import { runSceneSummaries, type OverwriteAnswer, type OverwriteQuestion } from './sceneSummaryRun';

export interface PendingOverwrite extends OverwriteQuestion {
  answer(choice: OverwriteAnswer): void;
}

export interface SceneSummaryRunInputs {
  /** The open project's root path, or null. */
  rootPath: string | null;
  /** The open chapter's file name, or null. */
  chapterFile: string | null;
  hasUnsavedEdits: boolean;
  saveOpenDocument(): Promise<unknown>;
  setError(text: string | null): void;
  openChapterSummary(chapterFile: string): void;
  /** Reloads the chapter's scene list and expands the chapter and its list in the navigator. */
  showSceneList(chapterFile: string): void;
}

export interface SceneSummaryRun {
  /** The progress text; the run is active while it is set. */
  progress: string | null;
  question: PendingOverwrite | null;
  runSceneSummaries(): void;
}

export function useSceneSummaryRun(inputs: SceneSummaryRunInputs): SceneSummaryRun {
  const [progress, setProgressState] = useState<string | null>(null);
  const [question, setQuestion] = useState<PendingOverwrite | null>(null);
  // Each step of the run reads the workspace as it is when the step runs.
  const latest = useRef(inputs);
  latest.current = inputs;
  const active = useRef(false);

  const start = useCallback(() => {
    const { rootPath, chapterFile } = latest.current;
    if (!rootPath || !chapterFile || active.current) return;
    active.current = true;
    const setProgress = (text: string | null) => setProgressState(text);
    void runSceneSummaries(rootPath, chapterFile, {
      confirm: (text) => window.confirm(text),
      hasUnsavedEdits: () => latest.current.hasUnsavedEdits,
      saveOpenDocument: () => latest.current.saveOpenDocument(),
      setProgress,
      setError: (text) => latest.current.setError(text),
      ask: (asked) =>
        new Promise<OverwriteAnswer>((resolve) => {
          setQuestion({
            ...asked,
            answer: (choice) => {
              setQuestion(null);
              resolve(choice);
            },
          });
        }),
      // The navigator belongs to whichever project is open now; touch it only if it is still ours.
      openChapterSummary: (file) => {
        if (latest.current.rootPath === rootPath) latest.current.openChapterSummary(file);
      },
      showSceneList: (file) => {
        if (latest.current.rootPath === rootPath) latest.current.showSceneList(file);
      },
    }).finally(() => {
      active.current = false;
      setProgressState(null);
      setQuestion(null);
    });
  }, []);

  return { progress, question, runSceneSummaries: start };
}
