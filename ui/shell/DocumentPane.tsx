import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { MarkdownEditor, type EditorHandle } from '../editor';
import type { WorkspaceActions } from './workspaceActions';
import { editorSeed, type DocumentRef, type WorkspaceState } from './workspaceState';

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

interface LiveEditorProps {
  doc: DocumentRef;
  /** The text it starts from; read once, when the editor is made. */
  seed: string;
  font: string;
  actions: WorkspaceActions;
}

/**
 * One document's editor; it tells the workspace when its handle comes and goes. It is keyed by
 * document and load, so a reload makes a new editor; a save never hands it a text again, so typing
 * during a save is never undone.
 */
function LiveEditor({ doc, seed, font, actions }: LiveEditorProps) {
  const [initial] = useState(seed);
  const handle = useRef<EditorHandle | null>(null);
  const docRef = useRef(doc);
  docRef.current = doc;
  const onReady = useCallback(
    (ready: EditorHandle) => {
      handle.current = ready;
      // A new editor starts without the marks of the previous document.
      ready.clearIssues();
      actions.setEditor(ready, docRef.current);
    },
    [actions],
  );
  useEffect(
    () => () => {
      if (handle.current) actions.dropEditor(handle.current, docRef.current);
    },
    [actions],
  );
  return (
    <div className="min-h-0 flex-1">
      <MarkdownEditor
        defaultValue={initial}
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
  const notes = state.view === 'notes';
  const loading = notes ? state.noteLoading : state.chapterLoading;
  const open = notes ? state.openNote : state.openChapter;
  let body: ReactNode;
  if (loading) {
    body = <Prompt text={notes ? 'Loading note...' : 'Loading chapter...'} />;
  } else if (open) {
    const doc: DocumentRef = { kind: notes ? 'note' : 'chapter', filename: open.filename, title: open.title };
    const key = `${notes ? 'note-' : ''}${open.filename}#${state.loads}`;
    body = <LiveEditor key={key} doc={doc} seed={editorSeed(state, doc)} font={font} actions={actions} />;
  } else {
    body = <Prompt text={notes ? 'Select a note from the left panel.' : 'Select a chapter from the left panel to start writing.'} />;
  }
  return (
    <div className="flex min-h-0 min-w-0 flex-1 flex-col">
      {toolbar}
      {bars}
      {body}
    </div>
  );
}
