/**
 * The summary state the workspace keeps per open project: which chapter or scene the summary views
 * show, the cached scene-summary lists and which of them are expanded in the navigator. Pure
 * functions; every change returns a new scope.
 */
import type { SceneSummaryHeader } from './summariesApi';

export interface SceneRef {
  chapter: string;
  index: number;
}

export interface SummaryScope {
  /** The chapter whose summary the chapter summary view shows. */
  summaryChapter: string | null;
  /** The scene whose summary the scene summary view shows. */
  summaryScene: SceneRef | null;
  /** Scene-summary lists by chapter file name; a chapter missing here is not loaded. */
  sceneLists: Readonly<Record<string, SceneSummaryHeader[]>>;
  /** Chapters whose scene-summary list is expanded in the navigator. */
  expandedSceneLists: ReadonlySet<string>;
}

/** The navigator's own per-chapter expansion, which the summary actions also open. */
export interface NavigatorScope extends SummaryScope {
  expandedChapters: ReadonlySet<string>;
}

export function freshSummaryScope(): SummaryScope {
  return { summaryChapter: null, summaryScene: null, sceneLists: {}, expandedSceneLists: new Set() };
}

function withMember(set: ReadonlySet<string>, member: string, present: boolean): ReadonlySet<string> {
  if (set.has(member) === present) return set;
  const next = new Set(set);
  if (present) next.add(member);
  else next.delete(member);
  return next;
}

export function withSceneList<S extends SummaryScope>(scope: S, chapter: string, list: SceneSummaryHeader[]): S {
  return { ...scope, sceneLists: { ...scope.sceneLists, [chapter]: list } };
}

export function withSceneListExpanded<S extends SummaryScope>(scope: S, chapter: string, expanded: boolean): S {
  return { ...scope, expandedSceneLists: withMember(scope.expandedSceneLists, chapter, expanded) };
}

/** Opens the chapter's row and its scene list, as after a run. */
export function withChapterAndListExpanded<S extends NavigatorScope>(scope: S, chapter: string): S {
  return {
    ...withSceneListExpanded(scope, chapter, true),
    expandedChapters: withMember(scope.expandedChapters, chapter, true),
  };
}

export function hasSceneList(scope: SummaryScope, chapter: string): boolean {
  return Object.prototype.hasOwnProperty.call(scope.sceneLists, chapter);
}

/** What a deleted chapter leaves behind: no cached list, no expansion, no summary view on it. */
export function withoutChapter<S extends SummaryScope>(scope: S, chapter: string): S {
  const sceneLists = { ...scope.sceneLists };
  delete sceneLists[chapter];
  return {
    ...scope,
    sceneLists,
    expandedSceneLists: withMember(scope.expandedSceneLists, chapter, false),
    summaryChapter: scope.summaryChapter === chapter ? null : scope.summaryChapter,
    summaryScene: scope.summaryScene?.chapter === chapter ? null : scope.summaryScene,
  };
}

/** True while a summary view shows something of this chapter (its row is the summary ancestor). */
export function isSummaryAncestor(scope: SummaryScope, view: string, chapter: string): boolean {
  if (view === 'chapter_summary') return scope.summaryChapter === chapter;
  if (view === 'scene_summary') return scope.summaryScene?.chapter === chapter;
  return false;
}
