/**
 * The workspace's summary actions, run from the navigator: open the two summary views, expand and
 * load a chapter's scene-summary list, delete summaries. They read and change the workspace through
 * `host`, always as it is when each step runs; a reply that arrives after another project was
 * opened is dropped.
 */
import { ApiFailure, failureText } from '../api/client';
import { listSceneSummaries, removeChapterSummary, removeSceneSummary, type SceneSummaryHeader } from './summariesApi';
import {
  hasSceneList,
  withChapterAndListExpanded,
  withSceneList,
  withSceneListExpanded,
  type NavigatorScope,
} from './summaryScope';

/** What the summary actions need of the workspace's state. */
export interface SummaryHostState<S extends NavigatorScope = NavigatorScope> {
  project: { root_path: string; default_model?: string | null } | null;
  /** Rises whenever another project opens. */
  generation: number;
  /** The workspace's current view. */
  view: string;
  error: string | null;
  scope: S;
}

/** The views the summary actions switch to. */
export type SummaryView = 'editor' | 'chapter_summary' | 'scene_summary';

/** The members the summary actions change. */
export type SummaryChange<S extends NavigatorScope> = Partial<{ view: SummaryView; error: string | null; scope: S }>;

export interface SummaryHost<S extends NavigatorScope = NavigatorScope> {
  get(): SummaryHostState<S>;
  update(change: (state: SummaryHostState<S>) => SummaryChange<S>): void;
}

export interface SummaryActions {
  openChapterSummary(chapter: string): void;
  openSceneSummary(chapter: string, index: number): void;
  toggleSceneList(chapter: string): void;
  loadSceneSummaryList(chapter: string): Promise<void>;
  deleteChapterSummary(chapter: { filename: string; title: string }): Promise<void>;
  deleteSceneSummary(chapter: string, index: number): Promise<void>;
  /** Reloads the chapter's list and expands the chapter and its list (after a run or a new scene). */
  showSceneList(chapter: string): void;
}

const listTexts = { fallback: 'Failed to load scene summaries.' };
const deleteChapterTexts = { fallback: 'Delete failed.', unreachable: 'Could not delete summary.' };
const deleteSceneTexts = { fallback: 'Delete failed.', unreachable: 'Could not delete scene summary.' };

export function chapterSummaryDeleteQuestion(title: string): string {
  return `Delete the chapter summary for "${title}"? The chapter itself is untouched. This cannot be undone.`;
}

export function sceneSummaryDeleteQuestion(index: number): string {
  return `Delete the summary for scene ${index}? The chapter text is untouched. This cannot be undone.`;
}

export function createSummaryActions<S extends NavigatorScope>(host: SummaryHost<S>, confirm = (text: string) => window.confirm(text)): SummaryActions {
  /** The open project and its generation, or null when none is open. */
  const current = () => {
    const { project, generation } = host.get();
    return project ? { root: project.root_path, generation } : null;
  };
  const stillCurrent = (generation: number) => host.get().generation === generation && host.get().project !== null;

  const updateScope = (change: (scope: S) => S) =>
    host.update((state) => ({ scope: change(state.scope) }));

  async function loadSceneSummaryList(chapter: string) {
    const open = current();
    if (!open) return;
    let list: SceneSummaryHeader[];
    try {
      list = await listSceneSummaries(open.root, chapter, listTexts);
    } catch (error) {
      // A failed answer reads as an empty list; a request that could not be sent changes nothing.
      if (!(error instanceof ApiFailure) || error.status === undefined) return;
      list = [];
    }
    if (!stillCurrent(open.generation)) return;
    updateScope((scope) => withSceneList(scope, chapter, list));
  }

  return {
    openChapterSummary(chapter) {
      host.update((state) => ({ view: 'chapter_summary', scope: { ...state.scope, summaryChapter: chapter } }));
    },

    openSceneSummary(chapter, index) {
      host.update((state) => ({ view: 'scene_summary', scope: { ...state.scope, summaryScene: { chapter, index } } }));
    },

    toggleSceneList(chapter) {
      const { scope } = host.get();
      const expanding = !scope.expandedSceneLists.has(chapter);
      updateScope((s) => withSceneListExpanded(s, chapter, expanding));
      if (expanding && !hasSceneList(scope, chapter)) void loadSceneSummaryList(chapter);
    },

    loadSceneSummaryList,

    async deleteChapterSummary({ filename, title }) {
      const open = current();
      if (!open || !confirm(chapterSummaryDeleteQuestion(title))) return;
      try {
        await removeChapterSummary(open.root, filename, deleteChapterTexts);
      } catch (error) {
        if (stillCurrent(open.generation)) host.update(() => ({ error: failureText(error, 'Could not delete summary.') }));
        return;
      }
      if (!stillCurrent(open.generation)) return;
      host.update((state) =>
        state.view === 'chapter_summary' && state.scope.summaryChapter === filename
          ? { view: 'editor', error: null }
          : { error: null },
      );
    },

    async deleteSceneSummary(chapter, index) {
      const open = current();
      if (!open || !confirm(sceneSummaryDeleteQuestion(index))) return;
      try {
        await removeSceneSummary(open.root, chapter, index, deleteSceneTexts);
      } catch (error) {
        if (stillCurrent(open.generation))
          host.update(() => ({ error: failureText(error, 'Could not delete scene summary.') }));
        return;
      }
      if (!stillCurrent(open.generation)) return;
      host.update((state) => {
        const shown = state.scope.summaryScene;
        const onScreen = state.view === 'scene_summary' && shown?.chapter === chapter && shown.index === index;
        return onScreen ? { view: 'editor', error: null } : { error: null };
      });
      await loadSceneSummaryList(chapter);
    },

    showSceneList(chapter) {
      updateScope((scope) => withChapterAndListExpanded(scope, chapter));
      void loadSceneSummaryList(chapter);
    },
  };
}
