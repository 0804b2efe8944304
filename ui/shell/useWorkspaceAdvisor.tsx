/**
 * The Smart Advisor in the workspace: the bar over the chapter editor, the issue count, and the
 * issue popover that a click on a mark opens. A new chapter editor (another chapter, or the same
 * one made anew) starts with no marks, a count of 0 and no popover. The advisor's code loads with
 * the first chapter shown, not with the home screen.
 */
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import type { IssuePopoverProps, SmartAdvisorBarProps } from '../advisor';
import { ISSUE_CLICK_EVENT, type IssueClickDetail } from '../api/pageEvents';
import { projectContentMode } from '../api/records';
import { isProfileKind, useAttachedChips } from '../context';
import { later } from '../kit/later';
import type { WorkspaceState } from './workspaceState';

const SmartAdvisorBar = later<SmartAdvisorBarProps>(async () => (await import('../advisor')).SmartAdvisorBar);
const IssuePopover = later<IssuePopoverProps>(async () => (await import('../advisor')).IssuePopover);

export interface WorkspaceAdvisor {
  /** The bar between the toolbar and the chapter editor; null outside the chapter view. */
  bar: ReactNode;
  /** The open issue popover, drawn over everything; null while none is open. */
  popover: ReactNode;
}

/**
 * `onOpenProfilePicker` opens the context picker, where profiles are attached; every attached
 * chip goes with each pass and revision.
 */
export function useWorkspaceAdvisor(state: WorkspaceState, onOpenProfilePicker?: () => void): WorkspaceAdvisor {
  const { project, editor, editorDoc, openChapter } = state;
  const { chips } = useAttachedChips();
  const [issueCount, setIssueCount] = useState(0);
  const [popoverIds, setPopoverIds] = useState<string[] | null>(null);
  const chapterEditor = editor && editorDoc?.kind === 'chapter' ? editor : null;
  const chapterFilename = openChapter?.filename ?? null;

  useEffect(() => {
    setIssueCount(0);
    setPopoverIds(null);
    if (!chapterEditor) return;
    chapterEditor.clearIssues();
    const onIssueClick = (event: Event) => {
      const ids = (event as CustomEvent<IssueClickDetail>).detail?.issueIds;
      if (Array.isArray(ids) && ids.length > 0) setPopoverIds([...ids]);
    };
    const root = chapterEditor.dom;
    root.addEventListener(ISSUE_CLICK_EVENT, onIssueClick);
    return () => root.removeEventListener(ISSUE_CLICK_EVENT, onIssueClick);
  }, [chapterEditor, chapterFilename]);

  const clearCount = useCallback(() => setIssueCount(0), []);
  const addCount = useCallback((issues: readonly unknown[]) => setIssueCount((count) => count + issues.length), []);
  const closePopover = useCallback(() => setPopoverIds(null), []);
  const resolved = useCallback(() => setIssueCount((count) => Math.max(0, count - 1)), []);

  if (!project) return { bar: null, popover: null };
  const shared = {
    contextChips: chips,
    modelId: project.default_model ?? null,
    contentMode: projectContentMode(project),
    projectPath: project.root_path,
  };
  const chapterShown = state.view === 'editor' && openChapter !== null && !state.chapterLoading;
  return {
    bar: chapterShown ? (
      <SmartAdvisorBar
        {...shared}
        view={chapterEditor}
        chapterFilename={chapterFilename}
        issueCount={issueCount}
        onClearIssues={clearCount}
        onAddIssues={addCount}
        profileChipCount={chips.filter((chip) => isProfileKind(chip.type)).length}
        onOpenProfilePicker={onOpenProfilePicker}
      />
    ) : null,
    popover:
      popoverIds && chapterEditor ? (
        <IssuePopover
          key={popoverIds.join('\n')}
          {...shared}
          view={chapterEditor}
          issueIds={popoverIds}
          onIssueResolved={resolved}
          onClose={closePopover}
        />
      ) : null,
  };
}
