/**
 * Everything the workspace shows of the summaries: the two summary views, the summary children of
 * the navigator's chapter rows, and the toolbar's scene-summaries run with its overlay.
 */
import { useState, type ReactNode } from 'react';
import { later } from '../kit/later';
import { SceneRunEstimate } from './SceneRunEstimate';
import { SceneSummaryRunOverlay } from './SceneSummaryRunOverlay';
import { listSceneSummaries, type SceneSummaryHeader } from './summariesApi';
import type { SummaryHost, SummaryHostState } from './summaryActions';
import { isSummaryAncestor, type NavigatorScope } from './summaryScope';
import { SummaryTreeChildren } from './SummaryTreeChildren';
import { useSceneSummaryRun } from './useSceneSummaryRun';
import { useSummaryNavigation } from './useSummaryNavigation';

// The views hold an editor, whose code loads when one is first shown.
const ChapterSummaryView = later(async () => (await import('./ChapterSummaryView')).ChapterSummaryView);
const SceneSummaryView = later(async () => (await import('./SceneSummaryView')).SceneSummaryView);
const NewSceneSummaryDialog = later(async () => (await import('./NewSceneSummaryDialog')).NewSceneSummaryDialog);

export interface WorkspaceSummaryInputs<S extends NavigatorScope> {
  /** The workspace's store. */
  host: SummaryHost<S>;
  state: SummaryHostState<S> & { openChapter: { filename: string } | null; unsaved: boolean };
  font: string;
  saveOpenDocument(): Promise<unknown>;
  setError(text: string | null): void;
}

export function useWorkspaceSummaries<S extends NavigatorScope>(inputs: WorkspaceSummaryInputs<S>) {
  const { host, state, font, saveOpenDocument, setError } = inputs;
  const nav = useSummaryNavigation(host);
  const { project, scope, view, openChapter } = state;
  const run = useSceneSummaryRun({
    rootPath: project?.root_path ?? null,
    chapterFile: openChapter?.filename ?? null,
    hasUnsavedEdits: state.unsaved,
    saveOpenDocument,
    setError,
    openChapterSummary: nav.openChapterSummary,
    showSceneList: nav.showSceneList,
  });

  const [newScene, setNewScene] = useState<{ rootPath: string; chapterFile: string; selectedText: string; existing: SceneSummaryHeader[] } | null>(null);

  /** "Summarize as Scene": reads the chapter's scene list (none when that fails), then opens the dialog. */
  async function openNewSceneSummary(selectedText: string) {
    const rootPath = project?.root_path;
    const chapterFile = openChapter?.filename;
    if (!rootPath || !chapterFile || !selectedText.trim()) return;
    const existing = await listSceneSummaries(rootPath, chapterFile, { fallback: 'Failed to load scene summaries.' }).catch(() => []);
    setNewScene({ rootPath, chapterFile, selectedText: selectedText.trim(), existing });
  }

  const back = () => host.update(() => ({ view: 'editor' }));
  const views: { chapter_summary?: ReactNode; scene_summary?: ReactNode } = {};
  if (project && scope.summaryChapter) {
    views.chapter_summary = (
      <ChapterSummaryView project={project} chapterFile={scope.summaryChapter} font={font} onBack={back} />
    );
  }
  const scene = scope.summaryScene;
  if (project && scene) {
    views.scene_summary = (
      <SceneSummaryView
        project={project}
        chapterFile={scene.chapter}
        sceneIndex={scene.index}
        font={font}
        onBack={back}
        onSidebarRefresh={() => void nav.loadSceneSummaryList(scene.chapter)}
      />
    );
  }

  return {
    actions: nav,
    views,
    renderChapterChildren: (chapter: { filename: string; title: string }) => (
      <SummaryTreeChildren chapter={chapter} view={view} scope={scope} actions={nav} />
    ),
    isSummaryAncestor: (chapter: { filename: string }) => isSummaryAncestor(scope, view, chapter.filename),
    /** The toolbar's run: offered only in the chapter view with a chapter open. */
    onGenerateSceneSummaries: view === 'editor' && openChapter ? run.runSceneSummaries : undefined,
    autoSplitRunning: run.progress !== null,
    /** The run's estimate beside its button, from the open chapter's text. */
    sceneRunEstimate: (chapter: { text(): string }) => <SceneRunEstimate chapter={chapter} model={project?.default_model ?? null} />,
    /** Opens the New Scene Summary dialog for the selected text of the open chapter. */
    openNewSceneSummary: (selectedText: string) => void openNewSceneSummary(selectedText),
    overlay: (
      <>
        <SceneSummaryRunOverlay run={run} />
        {newScene && (
          <NewSceneSummaryDialog
            folderPath={newScene.rootPath}
            chapterFile={newScene.chapterFile}
            selectedText={newScene.selectedText}
            existingScenes={newScene.existing}
            onClose={(stored) => {
              setNewScene(null);
              if (stored !== undefined && host.get().project?.root_path === newScene.rootPath) nav.showSceneList(newScene.chapterFile);
            }}
          />
        )}
      </>
    ),
  };
}
