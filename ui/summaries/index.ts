/** The summaries' public surface: what the workspace composes and the per-project scope it keeps. */
export { useWorkspaceSummaries } from './useWorkspaceSummaries';
export { createSummaryActions } from './summaryActions';
export { freshSummaryScope, isSummaryAncestor, withoutChapter, type SummaryScope } from './summaryScope';
