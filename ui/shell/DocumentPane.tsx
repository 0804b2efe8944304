import { useCallback, useEffect, useRef, type ReactNode } from 'react';
import { MarkdownEditor, type EditorHandle } from '../editor';
import type { WorkspaceActions } from './workspaceActions';
import type { WorkspaceState } from './workspaceState';

interface DocumentPaneProps {
  state: WorkspaceState;
  actions: WorkspaceActions;
  font: string;
  /** The formatting toolbar over the text. */
  toolbar?: ReactNode;
  /** Bars between the toolbar and the text (the Smart Advisor bar). */
  bars?: ReactNode;
}

function Prompt({ text }: { text: string }) {
  return <div className="flex flex-1 items-center justify-center p-8 text-sm text-muted">{text}</div>;
}

/** One document's editor; it tells the workspace when its handle comes and goes. */
function LiveEditor({ text, font, actions }: { text: string; font: string; actions: WorkspaceActions }) {
  const handle = useRef<EditorHandle | null>(null);
  const onReady = useCallback(
    (ready: EditorHandle) => {
      handle.current = ready;
      // A new editor starts without the marks of the previous document.
      ready.clearIssues();
      actions.setEditor(ready);
    },
    [actions],
  );
  useEffect(
    () => () => {
      if (handle.current) actions.dropEditor(handle.current);
    },
    [actions],
  );
  return (
    <div className="min-h-0 flex-1">
      <MarkdownEditor
        defaultValue={text}
        onChange={actions.markUnsaved}
        font={font}
        onEditorReady={onReady}
        onSelectionChange={actions.setSelectionText}
      />
    </div>
  );
}

/** The main area of the `editor` and `notes` views. */
export function DocumentPane({ state, actions, font, toolbar, bars }: DocumentPaneProps) {
  let body: ReactNode;
  if (state.view === 'notes') {
    body = state.noteLoading ? (
      <Prompt text="Loading note..." />
    ) : state.openNote ? (
      <LiveEditor key={`note-${state.openNote.filename}`} text={state.noteText} font={font} actions={actions} />
    ) : (
      <Prompt text="Select a note from the left panel." />
    );
  } else {
    body = state.chapterLoading ? (
      <Prompt text="Loading chapter..." />
    ) : state.openChapter ? (
      <LiveEditor key={state.openChapter.filename} text={state.chapterText} font={font} actions={actions} />
    ) : (
      <Prompt text="Select a chapter from the left panel to start writing." />
    );
  }
  return (
    <div className="flex min-h-0 flex-1 flex-col">
      {toolbar}
      {bars}
      {body}
    </div>
  );
}
