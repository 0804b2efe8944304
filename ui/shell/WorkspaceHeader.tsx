import { wordCountText } from './wordCount';

interface WorkspaceHeaderProps {
  title: string;
  /** Shown while a document is open. */
  wordCount: number | null;
  unsaved: boolean;
  canSave: boolean;
  onNewChapter(): void;
  onSave(): void;
  /** Absent while there is no export dialog. */
  onExport?: () => void;
  /** Shows or hides the history of the open document; absent while none is open. */
  onToggleHistory?: () => void;
  historyOpen?: boolean;
}

/** The header of the text views: document title, word count, save state and the document actions. */
export function WorkspaceHeader(props: WorkspaceHeaderProps) {
  return (
    <header className="flex h-12 shrink-0 items-center gap-4 border-b border-line bg-panel px-5">
      <div className="flex min-w-0 flex-1 items-baseline gap-3">
        <h1 className="truncate font-display text-base text-ink">{props.title}</h1>
        {props.wordCount !== null && (
          <span className="shrink-0 text-xs text-muted" title="Word count at last save (refreshes on Save)">
            {wordCountText(props.wordCount)}
          </span>
        )}
      </div>
      <button type="button" className="btn btn-ghost" title="Create a new chapter in manuscript/" onClick={props.onNewChapter}>
        + New Chapter
      </button>
      {props.unsaved ? (
        <span
          className="flex items-center gap-1.5 text-xs text-warn"
          title="You have unsaved changes. Press Ctrl+S to save."
          data-testid="save-state"
        >
          <span className="h-2 w-2 rounded-full bg-warn" />
          Unsaved changes
        </span>
      ) : (
        <span
          className="flex items-center gap-1.5 text-xs text-ok"
          title="All changes are saved to disk. Manual save only -- no autosave."
          data-testid="save-state"
        >
          <span className="h-2 w-2 rounded-full bg-ok" />
          Saved
        </span>
      )}
      {props.onToggleHistory && (
        <button
          type="button"
          className="btn btn-ghost"
          title="Versions of this document kept at each save"
          aria-pressed={props.historyOpen ?? false}
          onClick={props.onToggleHistory}
        >
          History
        </button>
      )}
      <button type="button" className="btn btn-primary" title="Save to disk (Ctrl+S)" disabled={!props.canSave} onClick={props.onSave}>
        Save
      </button>
      {props.onExport && (
        <button type="button" className="btn" title="Export manuscript to the exports/ folder" onClick={props.onExport}>
          Export
        </button>
      )}
    </header>
  );
}
