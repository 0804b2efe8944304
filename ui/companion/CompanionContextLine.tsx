/** The line that says what the next question takes along: the selection, the chapter, or nothing yet. */
import { contextLine } from './companionChat';

interface CompanionContextLineProps {
  selection: string;
  chapterOpen: boolean;
  includeChapter: boolean;
  chapterEstablished: boolean;
  onIncludeChapter(include: boolean): void;
  onSummarizeAsScene?: () => void;
}

export function CompanionContextLine(props: CompanionContextLineProps) {
  const line = contextLine(props.selection, props.chapterOpen, props.includeChapter, props.chapterEstablished);
  return (
    <div className="flex min-h-9 items-center gap-2 border-b border-line px-4 py-1.5 text-xs text-muted" data-testid="companion-context-line">
      {line.kind === 'selection' ? (
        <>
          <span className="min-w-0 flex-1 truncate" title={props.selection}>
            {line.text} ({line.chars.toLocaleString()} chars)
          </span>
          {props.onSummarizeAsScene && (
            <button
              type="button"
              title="Generate an AI scene summary from this selection (opens a preview modal)"
              disabled={!props.chapterOpen}
              onClick={props.onSummarizeAsScene}
              className="btn shrink-0 px-2 py-0.5 text-xs"
            >
              Summarize as Scene
            </button>
          )}
        </>
      ) : line.kind === 'chapter' ? (
        <>
          <span className="min-w-0 flex-1 truncate">{line.text}</span>
          <label className="flex shrink-0 items-center gap-1.5" title="When off, AI responds based on your message and attached context only">
            <input type="checkbox" role="switch" checked={props.includeChapter} onChange={(event) => props.onIncludeChapter(event.target.checked)} />
            Include chapter
          </label>
        </>
      ) : (
        <span>{line.text}</span>
      )}
    </div>
  );
}
