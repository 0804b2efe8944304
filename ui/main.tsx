import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import './styles.css';
import { ExportDialog } from './export';
import { HelpAssistant } from './help';
import { AboutDialog, Banners, DonationHeart } from './notices';
import { PipelineScreen } from './pipeline';
import { PlanningScreen } from './planning';
import { ProgressPanel } from './progress';
import { ProjectSettingsDialog } from './projects';
import { ReaderMode } from './reader';
import { ProjectSearchDialog } from './search';
import { SettingsDialog } from './settings';
import { Workspace } from './shell/Workspace';
import type { WorkspaceComponents } from './shell/workspaceComponents';

/**
 * The screens and dialogs of the other features. A button or entry that opens one appears once
 * it is listed here.
 */
const components: WorkspaceComponents = {
  SettingsDialog,
  ProjectSettingsDialog,
  PlanningScreen,
  ProgressPanel,
  ExportDialog,
  ProjectSearch: ProjectSearchDialog,
  ReaderMode,
  HelpAssistant,
  PipelineScreen,
  Banners,
  AboutDialog,
  aboutExtra: <DonationHeart />,
};

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Workspace components={components} />
  </StrictMode>,
);
