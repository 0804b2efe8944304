import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles.css';
import { later } from './kit/later';
import { Banners, DonationHeart } from './notices';
import { Workspace } from './shell/Workspace';
import type { WorkspaceComponents } from './shell/workspaceComponents';

/**
 * The screens and dialogs of the other features. A button or entry that opens one appears once
 * it is listed here.
 */
const components: WorkspaceComponents = {
  SettingsDialog: later(async () => (await import('./settings')).SettingsDialog),
  ProjectSettingsDialog: later(async () => (await import('./projects')).ProjectSettingsDialog),
  PlanningScreen: later(async () => (await import('./planning')).PlanningScreen),
  ProgressPanel: later(async () => (await import('./progress')).ProgressPanel),
  ExportDialog: later(async () => (await import('./export')).ExportDialog),
  ProjectSearch: later(async () => (await import('./search')).ProjectSearchDialog),
  ReaderMode: later(async () => (await import('./reader')).ReaderMode),
  HelpAssistant: later(async () => (await import('./help')).HelpAssistant),
  ProfileEditor: later(async () => (await import('./profiles')).ProfileEditor),
  PipelineScreen: later(async () => (await import('./pipeline')).PipelineScreen),
  WritingCompanion: later(async () => (await import('./companion')).WritingCompanion),
  Banners,
  AboutDialog: later(async () => (await import('./notices')).AboutDialog),
  aboutExtra: <DonationHeart />,
};

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Workspace components={components} />
  </StrictMode>,
);
