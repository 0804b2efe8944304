/** The projects' public surface: the home screen, the project settings dialog and the recent list. */
export { ProjectHome } from './ProjectHome';
export { ProjectSettingsDialog } from './ProjectSettingsDialog';
export { fetchRecentProjects, openProjectFolder, type RecentProjectEntry } from './projectsApi';
