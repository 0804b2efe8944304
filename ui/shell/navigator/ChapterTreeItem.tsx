import { Trash2 } from 'lucide-react';
import { memo, useEffect, useRef, useState, type ReactNode } from 'react';
import type { ChapterEntry } from '../../api/records';
import type { WorkspaceActions } from '../workspaceActions';

/** What a row asks of the workspace (the same object for the workspace's whole life). */
type ChapterRowActions = Pick<WorkspaceActions, 'toggleExpanded' | 'showChapter' | 'renameChapter' | 'deleteChapter'>;

interface ChapterTreeItemProps {
  chapter: ChapterEntry;
  /** The `editor` view shows this chapter. */
  active: boolean;
  /** A summary view shows this chapter or one of its scenes. */
  summaryAncestor?: boolean;
  expanded: boolean;
  actions: ChapterRowActions;
  /** The rows under the chapter, given only while it is expanded (its summaries). */
  children?: ReactNode;
}

/**
 * One chapter row of the navigator: expand, open, double-click to rename, delete. Drawn again only
 * when its own props change: a book of hundreds of chapters is otherwise redrawn row by row on
 * every change of the workspace while it opens.
 */
export const ChapterTreeItem = memo(function ChapterTreeItem(props: ChapterTreeItemProps) {
  const { chapter, active, summaryAncestor = false, expanded, actions } = props;
  const [renaming, setRenaming] = useState(false);
  const [draft, setDraft] = useState(chapter.title);
  const input = useRef<HTMLInputElement>(null);
  // Escape and Enter both leave the input; the blur that follows must not commit after Escape.
  const cancelled = useRef(false);

  useEffect(() => {
    if (!renaming) setDraft(chapter.title);
  }, [chapter.title, renaming]);

  useEffect(() => {
    if (renaming) input.current?.select();
  }, [renaming]);

  function commit() {
    setRenaming(false);
    if (cancelled.current) {
      cancelled.current = false;
      setDraft(chapter.title);
      return;
    }
    const title = draft.trim();
    if (title && title !== chapter.title) void actions.renameChapter(chapter.filename, title);
    else setDraft(chapter.title);
  }

  const rowTone = active
    ? 'bg-indigo-500/15 text-ink'
    : summaryAncestor
      ? 'bg-indigo-500/5 text-ink'
      : 'text-muted hover:bg-surface hover:text-ink';

  return (
    // Rows out of view are kept but neither laid out nor painted: a 200-chapter book opens as fast
    // as a short one, and every row is still there to scroll to and find.
    <div style={{ contentVisibility: 'auto', containIntrinsicSize: 'auto 30px' }}>
      <div className={`group flex items-center rounded-md pr-1 text-sm transition ${rowTone}`}>
        <button
          type="button"
          title={expanded ? 'Collapse' : 'Expand'}
          aria-label={expanded ? 'Collapse chapter' : 'Expand chapter'}
          aria-expanded={expanded}
          onClick={() => actions.toggleExpanded(chapter.filename)}
          className="w-6 shrink-0 py-1.5 text-center font-mono text-[0.7rem] text-dim hover:text-ink"
        >
          {expanded ? 'v' : '>'}
        </button>
        {renaming ? (
          <input
            ref={input}
            autoFocus
            value={draft}
            title="Rename chapter -- Enter to save, Escape to cancel"
            aria-label="Chapter title"
            onChange={(event) => setDraft(event.target.value)}
            onBlur={commit}
            onKeyDown={(event) => {
              if (event.key === 'Enter') {
                event.preventDefault();
                input.current?.blur();
              } else if (event.key === 'Escape') {
                event.preventDefault();
                cancelled.current = true;
                input.current?.blur();
              }
            }}
            className="field my-0.5 min-w-0 flex-1 px-1.5 py-0.5 text-sm"
          />
        ) : (
          <button
            type="button"
            title={`Open ${chapter.filename} -- double-click to rename`}
            aria-current={active ? 'page' : undefined}
            onClick={() => void actions.showChapter(chapter)}
            onDoubleClick={() => {
              cancelled.current = false;
              setDraft(chapter.title);
              setRenaming(true);
            }}
            className="min-w-0 flex-1 truncate py-1.5 text-left"
          >
            {chapter.title}
          </button>
        )}
        {!renaming && (
          <button
            type="button"
            title={`Delete ${chapter.title}`}
            aria-label={`Delete ${chapter.title}`}
            onClick={() => void actions.deleteChapter(chapter)}
            className="shrink-0 rounded p-1 text-dim opacity-0 transition group-hover:opacity-100 hover:text-rose-400 focus:opacity-100"
          >
            <Trash2 size={13} />
          </button>
        )}
      </div>
      {expanded && <div className="ml-3 border-l border-line pl-2">{props.children}</div>}
    </div>
  );
});
