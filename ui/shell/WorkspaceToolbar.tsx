import type { ReactNode } from 'react';
import { EditorToolbar } from '../editor';
import type { WorkspaceState } from './workspaceState';
import { outlineNote } from './workspaceTypes';

interface WorkspaceToolbarProps {
  state: WorkspaceState;
  font: string;
  onFontChange(font: string): void;
  onNewTemplate(): void;
  onReaderMode?: () => void;
  onGenerateSceneSummaries?: () => void;
  autoSplitRunning?: boolean;
  sceneRunEstimate?: (chapter: { text(): string }) => ReactNode;
}

/** The formatting toolbar of the text views, with the actions each view offers. */
export function WorkspaceToolbar({ state, font, onFontChange, onNewTemplate, onReaderMode, ...run }: WorkspaceToolbarProps) {
  const notes = state.view === 'notes';
  const sceneRun = !notes && state.openChapter ? run.onGenerateSceneSummaries : undefined;
  return (
    <EditorToolbar
      editorView={state.editor}
      currentFont={font}
      onFontChange={onFontChange}
      onNewTemplate={notes && state.openNote?.filename === outlineNote.filename ? onNewTemplate : undefined}
      onGenerateSceneSummaries={sceneRun}
      autoSplitRunning={run.autoSplitRunning ?? false}
      sceneSummariesEstimate={sceneRun && state.editor && !run.autoSplitRunning ? run.sceneRunEstimate?.(state.editor) : undefined}
      onReaderMode={state.chapters.length > 0 ? onReaderMode : undefined}
    />
  );
}
