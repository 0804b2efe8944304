/** The layout both summary views share: header with badge and buttons, strips, and the body. */
import type { ReactNode } from 'react';
import type { SummaryDocument } from './useSummaryDocument';

export interface SummaryViewFrameProps {
  doc: SummaryDocument;
  chapterTitle: string;
  /** "Chapter Summary" or "Scene N". */
  label: string;
  generateTooltip: string;
  onBack(): void;
  onGenerate(): void;
  onSave(): void;
  /** Buttons after "Save" (the scene view's "Delete"). */
  extraButtons?: ReactNode;
  /** Lines under the header (purpose strip, title field). */
  belowHeader?: ReactNode;
  loadingText: string;
  /** Heading and text of the panel shown while no summary is stored and the text is empty. */
  empty: { heading: string; text: string };
  editor: ReactNode;
}

const buttonClass = 'btn';
const primaryClass = 'btn btn-primary';

export function SummaryViewFrame(props: SummaryViewFrameProps) {
  const { doc } = props;
  const generateLabel = doc.generating ? 'Generating...' : doc.exists ? 'Regenerate with AI' : 'Generate with AI';
  const showEmpty = doc.text !== null && !doc.exists && doc.text === '';

  return (
    <section className="flex h-full min-h-0 flex-1 flex-col">
      <header className="flex items-center gap-3 border-b border-line px-4 py-2">
        <button type="button" className={buttonClass} title="Back to the chapter editor" onClick={props.onBack}>
          ← Back
        </button>
        <h1 className="truncate text-base font-semibold">{props.chapterTitle}</h1>
        <span className="text-sm text-muted">{props.label}</span>
        <div className="ml-auto flex items-center gap-2">
          {doc.status && (
            <span role="status" className="text-sm text-muted">
              {doc.status}
            </span>
          )}
          {doc.unsaved ? (
            <span
              className="rounded-full bg-amber-500/15 px-2 py-0.5 text-xs text-amber-400"
              title="Unsaved changes. Press Ctrl+S to save."
            >
              Unsaved
            </span>
          ) : doc.exists ? (
            <span className="rounded-full bg-emerald-500/15 px-2 py-0.5 text-xs text-emerald-400" title="All changes are saved.">
              Saved
            </span>
          ) : null}
          <button
            type="button"
            className={buttonClass}
            title={props.generateTooltip}
            disabled={doc.generating}
            onClick={props.onGenerate}
          >
            {generateLabel}
          </button>
          <button
            type="button"
            className={primaryClass}
            title="Save edits (Ctrl+S)"
            disabled={!doc.unsaved || doc.saving}
            onClick={props.onSave}
          >
            {doc.saving ? 'Saving...' : 'Save'}
          </button>
          {props.extraButtons}
        </div>
      </header>
      {props.belowHeader}
      {doc.error && (
        <div role="alert" className="border-b border-rose-500/30 bg-rose-500/10 px-4 py-2 text-sm text-rose-300">
          Error: {doc.error}
        </div>
      )}
      {doc.text === null ? (
        <p className="p-6 text-sm text-muted">{props.loadingText}</p>
      ) : (
        <div className="flex min-h-0 flex-1 flex-col overflow-auto">
          {showEmpty && (
            <div className="m-4 rounded-lg border border-dashed border-line p-5 text-center">
              <p className="mb-1 font-medium">{props.empty.heading}</p>
              <p className="mb-3 text-sm text-muted">{props.empty.text}</p>
              <button type="button" className={primaryClass} disabled={doc.generating} onClick={props.onGenerate}>
                {doc.generating ? 'Generating...' : 'Generate with AI'}
              </button>
            </div>
          )}
          {props.editor}
        </div>
      )}
    </section>
  );
}

export { buttonClass as summaryButtonClass };
