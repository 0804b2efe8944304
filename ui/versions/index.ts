/** Versions' public surface: the conflict question, the comparison, the history panel, and the disk check. */
export { ConflictDialog, type ConflictDialogProps } from './ConflictDialog';
export { DiffView } from './DiffView';
export { HistoryPanel, type HistoryPanelProps } from './HistoryPanel';
export { HistoryUsageNote } from './HistoryUsageNote';
export { diskVersion, historyUsage, type DocumentAddress, type HistoryUsage } from './versionsApi';
