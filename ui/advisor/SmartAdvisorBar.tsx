/**
 * `SmartAdvisorBar`: the three pass buttons between the toolbar and the chapter editor. A pass
 * sends the chapter (or a selection of five words or more) to the backend and anchors the issues
 * that come back as marks in the editor. One pass runs at a time; it is cancelled by the author,
 * or when the bar leaves or shows another chapter, and then nothing of it is applied.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import { failureText, isAbort } from '../api/client';
import type { ContextChip } from '../api/records';
import type { EditorHandle, LocatedIssue, PassCategory } from '../editor';
import { advisorPasses } from './advisorPasses';
import { runEditorPass } from './advisorApi';
import {
  issueBadgeText,
  longPassPlan,
  noMatchMessage,
  NO_ISSUES_MESSAGE,
  NO_SUBCATEGORY_MESSAGE,
  PASS_PART_CHARS,
  PASS_REPLY_TOKENS,
  progressText,
  selectionChipText,
} from './advisorText';
import { EstimateLine } from '../kit/chat/EstimateLine';
import { ContextProfiles } from './ContextProfiles';
import { PassSplitButton } from './PassSplitButton';
import { locateIssues, passText } from './passRun';
import { readSubcategories, toggleSubcategory, writeSubcategories } from './subcategoryPrefs';
import { useSelectionScope } from './useSelectionScope';

export interface SmartAdvisorBarProps {
  /** The chapter editor, or null. */
  view: EditorHandle | null;
  chapterFilename: string | null;
  /** Every attached context chip. */
  contextChips: readonly ContextChip[];
  modelId?: string | null;
  contentMode: string;
  projectPath: string | null;
  issueCount: number;
  onClearIssues(): void;
  onAddIssues(issues: LocatedIssue[]): void;
  profileChipCount: number;
  onOpenProfilePicker?: () => void;
}

type SubcategoryLists = Record<PassCategory, string[]>;

function storedLists(): SubcategoryLists {
  return {
    readability: readSubcategories('readability'),
    structure: readSubcategories('structure'),
    context: readSubcategories('context'),
  };
}

export function SmartAdvisorBar(props: SmartAdvisorBarProps) {
  const { view, issueCount } = props;
  const [running, setRunning] = useState<{ pass: PassCategory; onSelection: boolean } | null>(null);
  const [elapsed, setElapsed] = useState(0);
  const [menu, setMenu] = useState<PassCategory | null>(null);
  const [noteOpen, setNoteOpen] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [lists, setLists] = useState(storedLists);
  const scope = useSelectionScope(view);
  const barRef = useRef<HTMLDivElement>(null);
  const pending = useRef<AbortController | null>(null);
  // Every asynchronous step reads the props as they are when it runs.
  const latest = useRef(props);
  latest.current = props;

  useEffect(() => {
    for (const pass of advisorPasses) writeSubcategories(pass.key, lists[pass.key]);
  }, [lists]);

  const cancelPass = useCallback(() => {
    pending.current?.abort();
    pending.current = null;
    setRunning(null);
  }, []);

  // A pass belongs to the chapter and editor it ran on.
  useEffect(() => cancelPass, [view, props.chapterFilename, cancelPass]);

  useEffect(() => {
    if (!running) return;
    setElapsed(0);
    const timer = window.setInterval(() => setElapsed((seconds) => seconds + 1), 1000);
    return () => window.clearInterval(timer);
  }, [running]);

  useEffect(() => {
    if (!menu && !noteOpen) return;
    const close = (event: MouseEvent) => {
      if (barRef.current?.contains(event.target as Node)) return;
      setMenu(null);
      setNoteOpen(false);
    };
    document.addEventListener('mousedown', close);
    return () => document.removeEventListener('mousedown', close);
  }, [menu, noteOpen]);

  async function runPass(pass: PassCategory) {
    const editor = latest.current.view;
    if (!editor || pending.current) return;
    editor.clearIssues();
    latest.current.onClearIssues();
    const subcategories = lists[pass];
    if (subcategories.length === 0) {
      setMessage(NO_SUBCATEGORY_MESSAGE);
      return;
    }
    const { text, isSelection, base } = passText(editor);
    const control = new AbortController();
    pending.current = control;
    setRunning({ pass, onSelection: isSelection });
    setMessage(null);
    setMenu(null);
    const { contextChips, modelId, contentMode, projectPath, chapterFilename } = latest.current;
    try {
      const issues = await runEditorPass(
        {
        category: pass,
        subcategories,
        chapter_text: text,
        is_selection: isSelection,
        context_chips: contextChips,
        ...(modelId ? { model_id: modelId } : {}),
        content_mode: contentMode,
        project_path: projectPath,
        chapter_filename: chapterFilename,
        },
        control.signal,
      );
      if (control.signal.aborted) return;
      const located = locateIssues(editor.text(), issues, pass, base);
      editor.addIssues(located);
      latest.current.onAddIssues(located);
      if (issues.length === 0) setMessage(NO_ISSUES_MESSAGE);
      else if (located.length === 0) setMessage(noMatchMessage(issues.length));
    } catch (error) {
      if (!control.signal.aborted && !isAbort(error)) setMessage(failureText(error, 'Pass failed.'));
    } finally {
      if (pending.current === control) {
        pending.current = null;
        setRunning(null);
      }
    }
  }

  function clearAll() {
    view?.clearIssues();
    props.onClearIssues();
    setMessage(null);
  }

  const busy = running !== null;
  return (
    <div ref={barRef} className="shrink-0 border-b border-line bg-panel">
      <div className="flex flex-wrap items-center gap-x-2 gap-y-1 px-2 py-1">
        <span className="text-xs font-semibold text-muted">Smart Advisor</span>
        {advisorPasses.map((pass) => (
          <div key={pass.key} className="flex items-center gap-1.5">
            <PassSplitButton
              pass={pass}
              chosen={lists[pass.key]}
              running={running?.pass === pass.key}
              busy={busy}
              hasEditor={view !== null}
              menuOpen={menu === pass.key}
              onRun={() => void runPass(pass.key)}
              onToggleMenu={() => {
                setNoteOpen(false);
                setMenu((open) => (open === pass.key ? null : pass.key));
              }}
              onToggleSubcategory={(key, on) =>
                setLists((was) => ({ ...was, [pass.key]: toggleSubcategory(was[pass.key], key, on) }))
              }
            />
            {pass.key === 'context' && (
              <ContextProfiles
                profileChipCount={props.profileChipCount}
                busy={busy}
                noteOpen={noteOpen}
                onToggleNote={() => {
                  setMenu(null);
                  setNoteOpen((open) => !open);
                }}
                onOpenProfilePicker={props.onOpenProfilePicker}
              />
            )}
          </div>
        ))}
        <div className="ml-auto flex items-center gap-2">
          {running ? (
            <>
              <span className="flex items-center gap-1.5 text-xs text-muted" role="status">
                <span className="h-2 w-2 animate-pulse rounded-full bg-brand" aria-hidden="true" />
                {progressText(elapsed, running.onSelection, running.pass)}
              </span>
              <button type="button" className="h-6 rounded border border-line px-2 text-xs text-ink hover:bg-surface" onClick={cancelPass}>
                Cancel
              </button>
            </>
          ) : scope.words !== null ? (
            <span className="rounded-full border border-line px-2 py-0.5 text-[11px] text-muted" title="Smart Advisor will run on your current selection.">
              {selectionChipText(scope.words)}
            </span>
          ) : (
            <>
              <span className="rounded-full border border-line px-2 py-0.5 text-[11px] text-muted" title="No selection. Smart Advisor will run on the whole chapter.">
                full chapter
              </span>
              <EstimateLine
                model={props.modelId ?? null}
                calls={longPassPlan(view?.length() ?? 0)}
                assumption={`the chapter in parts of ${PASS_PART_CHARS.toLocaleString()} characters, a reply of about ${PASS_REPLY_TOKENS.toLocaleString()} tokens each`}
              />
            </>
          )}
          {issueCount > 0 && (
            <>
              <span className="rounded-full bg-brand/20 px-2 py-0.5 text-[11px] font-medium text-ink">{issueBadgeText(issueCount)}</span>
              <button
                type="button"
                className="h-6 rounded border border-line px-2 text-xs text-ink hover:bg-surface"
                title="Clear all highlights"
                onClick={clearAll}
              >
                Done
              </button>
            </>
          )}
        </div>
      </div>
      {message && (
        <div className="px-3 pb-1 text-xs text-danger" role="alert">
          {message}
        </div>
      )}
    </div>
  );
}
