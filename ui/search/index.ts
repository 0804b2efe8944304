/** Project-wide search and replace, with undo from the backend's snapshots. */
export { ProjectSearchDialog } from './ProjectSearchDialog';
export type { ProjectSearchProps } from './useProjectSearch';
