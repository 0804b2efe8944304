/**
 * `IssuePopover`: the issues stacked at a clicked mark, next to the passage. Accept puts the
 * replacement into the chapter in one undo step, only while the passage is still the one the
 * suggestion was written for, and takes the marks it overlaps with it; Ignore removes the mark; a
 * modifier asks the AI for a different suggestion for the passage as it is now.
 */
import { useCallback, useEffect, useLayoutEffect, useReducer, useRef, useState } from 'react';
import { failureText } from '../api/client';
import type { ContextChip } from '../api/records';
import type { EditorHandle } from '../editor';
import { acceptIssue, textUnderMark } from './acceptIssue';
import { reviseSuggestion } from './advisorApi';
import { IssueEntry, type PopoverEntry } from './IssueEntry';
import { anchorBox, below, placePopover, POPOVER_MAX_HEIGHT, POPOVER_WIDTH, SCROLL_MARGIN, type Position } from './popoverPlacement';

export interface IssuePopoverProps {
  view: EditorHandle;
  issueIds: readonly string[];
  contextChips: readonly ContextChip[];
  modelId?: string | null;
  contentMode: string;
  projectPath: string | null;
  /** Called once for each issue accepted or ignored. */
  onIssueResolved(): void;
  onClose(): void;
}

function openingEntries(view: EditorHandle, ids: readonly string[]): PopoverEntry[] {
  const table = view.issueTable();
  return ids.flatMap((id) => {
    const located = table.get(id);
    if (!located) return [];
    const first = located.issue.suggestions[0] ?? '';
    return [{ issue: located.issue, first, current: first, basis: located.issue.quote, requesting: null, error: null }];
  });
}

function passageBox(view: EditorHandle, id: string) {
  const located = view.issueTable().get(id);
  if (!located) return null;
  const start = view.coordsAtPos(located.from);
  const end = view.coordsAtPos(located.to);
  return start && end ? { from: located.from, box: anchorBox(start, end) } : null;
}

export function IssuePopover(props: IssuePopoverProps) {
  const { view, onClose } = props;
  const [entries, setEntries] = useState(() => openingEntries(view, props.issueIds));
  const [position, setPosition] = useState<Position | null>(null);
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const frame = useRef<HTMLDivElement>(null);
  const scrolled = useRef(false);
  const open = useRef(true);
  const latest = useRef(props);
  latest.current = props;

  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
    };
  }, []);

  const close = useCallback(() => {
    view.focus();
    onClose();
  }, [view, onClose]);

  // With its last entry gone the popover goes, and the author is back in the text.
  useEffect(() => {
    if (entries.length === 0) close();
  }, [entries.length, close]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        close();
      }
    };
    // Before the editor's own keys: Escape belongs to the popover while it is open.
    document.addEventListener('keydown', onKey, true);
    return () => document.removeEventListener('keydown', onKey, true);
  }, [close]);

  // Keys go to the popover, not to the text under it.
  useEffect(() => frame.current?.focus({ preventScroll: true }), []);

  useLayoutEffect(() => {
    if (entries.length === 0) return;
    const anchor = passageBox(view, entries[0].issue.id);
    const height = Math.min(frame.current?.offsetHeight ?? POPOVER_MAX_HEIGHT, POPOVER_MAX_HEIGHT);
    const placement = anchor
      ? placePopover(anchor.box, { width: window.innerWidth, height: window.innerHeight }, height, scrolled.current)
      : ({ kind: 'scroll' } as const);
    if (placement.kind === 'at') {
      setPosition(placement.position);
      return;
    }
    const located = view.issueTable().get(entries[0].issue.id);
    if (!located) return;
    scrolled.current = true;
    view.scrollToTop(located.from, SCROLL_MARGIN);
    const next = requestAnimationFrame(() => {
      const moved = passageBox(view, located.issue.id);
      if (moved) setPosition(below(moved.box, window.innerWidth));
    });
    return () => cancelAnimationFrame(next);
  }, [entries, view]);

  const update = (id: string, change: Partial<PopoverEntry>) =>
    setEntries((was) => was.map((entry) => (entry.issue.id === id ? { ...entry, ...change } : entry)));
  const resolve = (ids: readonly string[]) => {
    setEntries((was) => was.filter((entry) => !ids.includes(entry.issue.id)));
    for (let i = 0; i < ids.length; i++) latest.current.onIssueResolved();
  };

  function accept(entry: PopoverEntry) {
    if (!entry.current) return;
    const outcome = acceptIssue(view, entry.issue.id, entry.current, entry.basis);
    if (outcome.kind === 'changed') redraw();
    else resolve(outcome.kind === 'accepted' ? outcome.removed : [entry.issue.id]);
  }

  function ignore(entry: PopoverEntry) {
    view.removeIssue(entry.issue.id);
    resolve([entry.issue.id]);
  }

  async function revise(entry: PopoverEntry, modifier: string) {
    const id = entry.issue.id;
    if (modifier === 'default') {
      update(id, { current: entry.first, basis: entry.issue.quote, error: null });
      return;
    }
    // The revision is written for the passage as it reads now.
    const quote = textUnderMark(view, id) ?? entry.basis;
    update(id, { requesting: modifier, error: null });
    const { contextChips, modelId, contentMode, projectPath } = latest.current;
    let change: Partial<PopoverEntry>;
    try {
      const suggestion = await reviseSuggestion({
        quote,
        current_suggestion: entry.current || quote,
        modifier,
        context_chips: contextChips,
        ...(modelId ? { model_id: modelId } : {}),
        content_mode: contentMode,
        project_path: projectPath,
      });
      change = suggestion ? { current: suggestion, basis: quote } : { error: 'The model returned an empty suggestion.' };
    } catch (error) {
      change = { error: failureText(error, 'Revise failed.') };
    }
    if (open.current) update(id, { ...change, requesting: null });
  }

  const count = entries.length;
  return (
    <div
      className="fixed inset-0 z-50"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) event.preventDefault();
      }}
      onClick={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div
        ref={frame}
        role="dialog"
        aria-label="Issues here"
        tabIndex={-1}
        className="fixed flex flex-col overflow-y-auto rounded-lg outline-none border border-line bg-panel shadow-2xl transition-opacity duration-[80ms]"
        style={{
          width: POPOVER_WIDTH,
          maxHeight: POPOVER_MAX_HEIGHT,
          left: position?.left ?? -10_000,
          top: position?.top ?? -10_000,
          opacity: position ? 1 : 0,
        }}
      >
        <header className="flex items-center justify-between border-b border-line px-3 py-2">
          <span className="text-xs font-semibold text-ink">{count === 1 ? '1 issue here' : `${count} issues here`}</span>
          <button type="button" className="rounded px-1.5 text-sm text-muted hover:bg-surface hover:text-ink" aria-label="Close" onClick={close}>
            ✕
          </button>
        </header>
        {entries.map((entry) => (
          <IssueEntry
            key={entry.issue.id}
            entry={entry}
            underMark={textUnderMark(view, entry.issue.id) ?? entry.basis}
            onAccept={() => accept(entry)}
            onIgnore={() => ignore(entry)}
            onRevise={(modifier) => void revise(entry, modifier)}
          />
        ))}
      </div>
    </div>
  );
}
