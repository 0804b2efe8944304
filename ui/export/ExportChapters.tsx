import { useState } from 'react';
import { ChevronDown, ChevronRight } from 'lucide-react';
import { chaptersSummary } from './exportChoices';
import type { ExportDialogState } from './useExportDialog';

/** The chapters box: a header that folds it, and the chapters to tick while it is open. */
export function ExportChapters({ dialog }: { dialog: ExportDialogState }) {
  const [expanded, setExpanded] = useState(false);
  const { chapters, selected, listError, exporting } = dialog;
  const count = chapters.filter((chapter) => selected.includes(chapter.filename)).length;
  return (
    <div className="rounded-lg border border-line">
      <button
        type="button"
        aria-expanded={expanded}
        onClick={() => setExpanded((was) => !was)}
        className="flex w-full items-center gap-2 px-3 py-2 text-left text-sm hover:bg-surface"
      >
        {expanded ? <ChevronDown size={15} className="text-muted" /> : <ChevronRight size={15} className="text-muted" />}
        <span className="font-medium">Chapters</span>
        <span className="ml-auto text-xs text-muted" data-testid="chapters-summary">
          {chaptersSummary(chapters, selected, listError !== null)}
        </span>
      </button>
      {expanded && (
        <div className="border-t border-line px-3 py-2 text-sm">
          {listError ? (
            <p className="text-danger">{listError}</p>
          ) : chapters.length === 0 ? (
            <p className="text-muted">No chapters found in manuscript/.</p>
          ) : (
            <>
              <div className="mb-2 flex items-center gap-2">
                <button type="button" className="btn px-2 py-1 text-xs" disabled={count === chapters.length || exporting} onClick={dialog.selectAll}>
                  Select all
                </button>
                <button type="button" className="btn px-2 py-1 text-xs" disabled={count === 0 || exporting} onClick={dialog.clear}>
                  Clear
                </button>
                <span className="ml-auto text-xs text-muted">
                  {count}/{chapters.length}
                </span>
              </div>
              <ul className="max-h-48 space-y-0.5 overflow-y-auto">
                {chapters.map((chapter) => (
                  <li key={chapter.filename}>
                    <label className="flex cursor-pointer items-center gap-2 rounded px-1 py-1 hover:bg-surface">
                      <input
                        type="checkbox"
                        checked={selected.includes(chapter.filename)}
                        disabled={exporting}
                        onChange={() => dialog.toggleChapter(chapter.filename)}
                      />
                      <span className="min-w-0 flex-1 truncate" title={chapter.title}>
                        {chapter.title}
                      </span>
                      <span className="shrink-0 font-mono text-xs text-dim">{chapter.filename}</span>
                    </label>
                  </li>
                ))}
              </ul>
            </>
          )}
        </div>
      )}
    </div>
  );
}
