/**
 * The screens, dialogs and panels other features hand to the workspace. Each one is optional: the
 * button, entry or key that opens it stays hidden (or does nothing) until it is provided. main.tsx
 * fills this record.
 */
import type { ComponentType, ReactNode } from 'react';
import type { ProjectRecord } from '../api/records';
import type { WritingCompanionProps } from '../companion';
import type { ProjectSearchProps } from '../search';
import type { ProfileEditorProps } from '../profiles';

export interface WorkspaceComponents {
  /** Opened by "⚙ Settings" in the navigator. */
  SettingsDialog?: ComponentType<{ onClose(): void }>;
  /** Opened by the gear beside the project title. */
  ProjectSettingsDialog?: ComponentType<{
    project: ProjectRecord;
    onClose(): void;
    /** `update.outlineReplaced`: a template apply rewrote notes/outline.md, so reload it if open. */
    onProjectUpdated(record: ProjectRecord, update?: { outlineReplaced?: unknown }): void;
  }>;
  /** Opened by "Export" in the header. */
  ExportDialog?: ComponentType<{ project: ProjectRecord; onClose(): void }>;
  /** Opened by "ℹ About" in the navigator. */
  AboutDialog?: ComponentType<{ onClose(): void }>;
  /** Opened by the toolbar's reader-mode button (with at least one chapter). */
  ReaderMode?: ComponentType<{ projectPath: string; onClose(): void }>;
  /** Opened by Ctrl+Shift+F with a project open. */
  ProjectSearch?: ComponentType<ProjectSearchProps>;
  /** The `outline_planner` view. */
  PlanningScreen?: ComponentType<{
    project: ProjectRecord;
    onBack(): void;
    onDirtyChange(dirty: boolean): void;
    onSwitchToRaw(): void;
    /** Hands the workspace the form's save, so Ctrl+S reaches the form while it is shown. */
    registerSave?(save: (() => Promise<boolean>) | null): void;
  }>;
  /** The writing-progress panel at the top of the navigator. */
  ProgressPanel?: ComponentType<{ projectPath: string; isOpen: boolean; onToggle(): void }>;
  /** The `pipeline` view. */
  PipelineScreen?: ComponentType<{ project: ProjectRecord; onBack(): void }>;
  /** The `profiles` view, filling the window. */
  ProfileEditor?: ComponentType<ProfileEditorProps>;
  /** Shown above every layout, the home screen included (start-up notices, health banner). */
  Banners?: ComponentType;
  /** Extra content after "ℹ About" in the navigator. */
  aboutExtra?: ReactNode;
  /** The chat panel on the right of the two text views. */
  WritingCompanion?: ComponentType<WritingCompanionProps>;
  /** The floating help chat, shown in the working layout (not on the home screen or in profiles). */
  HelpAssistant?: ComponentType;
}

/** The dialogs the workspace opens over its layout. */
export type WorkspaceDialogName = 'settings' | 'projectSettings' | 'export' | 'about' | 'readerMode' | 'search' | 'outlineTemplate';
