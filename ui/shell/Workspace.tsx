/**
 * `Workspace`: the root screen. The project home while no project is open; otherwise the
 * navigator, the main area of the current view, and the dialogs over them.
 */
import { loadSpellingWords } from '../api/spellingWords';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useWorkspaceSummaries } from '../summaries';
import { editorFonts } from '../editor';
import { openProjectFolder, ProjectHome, type RecentProjectEntry } from '../projects';
import type { OutlineTemplate } from './documentsApi';
import { ManuscriptNavigator } from './navigator/ManuscriptNavigator';
import { OutlineTemplateDialog } from './OutlineTemplateDialog';
import { loadTextSize } from '../kit/preferences/textSizeStore';
import { loadTheme } from '../kit/preferences/themeStore';
import { later } from '../kit/later';
import { Toast } from '../kit/Toast';
import { CostNotice } from '../kit/chat/CostNotice';
import { useWorkspaceAdvisor } from './useWorkspaceAdvisor';
import { useWorkspaceDocuments } from './useWorkspaceDocuments';
import { useDiskWatch } from './useDiskWatch';
import { useWorkspaceKeys } from './useWorkspaceKeys';
import { useUnsavedGuard } from './useUnsavedGuard';
import { useDraftRecovery } from './useDraftRecovery';
import { OUTLINE_RELPATH, usePlanningView } from './usePlanningView';
import { openChapterText, sameDocument, shownDocument, unsavedFiles } from './workspaceState';
import { ConflictDialog } from '../versions';
import type { WorkspaceComponents, WorkspaceDialogName } from './workspaceComponents';

// The editor's code loads once a project opens; the home screen does not wait for it.
const WorkspaceMain = later(async () => (await import('./WorkspaceMain')).WorkspaceMain, <div className="min-w-0 flex-1" />);
const WorkspaceToolbar = later(async () => (await import('./WorkspaceToolbar')).WorkspaceToolbar);

export function Workspace({ components = {} }: { components?: WorkspaceComponents }) {
  const { store, state, actions, planningDirty } = useWorkspaceDocuments();
  const { project, view } = state;
  const [open, setOpen] = useState<Partial<Record<WorkspaceDialogName, boolean>>>({});
  const [font, setFont] = useState(editorFonts[0].value);
  const [toast, setToast] = useState<string | null>(null);
  const [templateChoice, setTemplateChoice] = useState<OutlineTemplate>('novel');
  const [applying, setApplying] = useState(false);
  const [resolving, setResolving] = useState(false);
  const [progressOpen, setProgressOpen] = useState(false);
  // The context picker sits in the Writing Companion; the Smart Advisor's profile buttons open it too.
  const [contextPickerOpen, setContextPickerOpen] = useState(false);
  const planning = usePlanningView(store, actions, planningDirty);
  const guard = useUnsavedGuard(store, actions.saveOpenDocument);
  const recovery = useDraftRecovery(store, actions);

  const show = useCallback((name: WorkspaceDialogName) => setOpen((was) => ({ ...was, [name]: true })), []);
  const hide = useCallback((name: WorkspaceDialogName) => setOpen((was) => ({ ...was, [name]: false })), []);
  const clearToast = useCallback(() => setToast(null), []);

  useEffect(() => {
    void loadTheme();
    void loadTextSize();
  }, []);

  // Spelling follows the open project's language, dictionary and story names (again after its
  // settings change).
  const projectPath = project?.root_path ?? null;
  useEffect(() => {
    if (projectPath) void loadSpellingWords(projectPath);
  }, [projectPath, project]);

  // The progress panel starts folded, and the context picker closed, for every project opened.
  useEffect(() => {
    setProgressOpen(false);
    setContextPickerOpen(false);
  }, [state.generation]);

  // A pipeline run may have written chapters into the manuscript while its screen was open.
  const wasOnPipeline = useRef(false);
  useEffect(() => {
    if (wasOnPipeline.current && view !== 'pipeline') void actions.refreshChapters();
    wasOnPipeline.current = view === 'pipeline';
  }, [view, actions]);

  useWorkspaceKeys({
    // Views with a document of their own (summaries, profiles) save it themselves; the planning
    // form is saved through the workspace, so that a save before a Global Replace reaches it too.
    save: () => void planning.saveShown(),
    search: () => {
      if (project && components.ProjectSearch) show('search');
    },
  });

  useDiskWatch(actions.checkDisk, shownDocument(state) !== null);
  useEffect(() => {
    if (!state.notice) return;
    setToast(state.notice);
    actions.clearNotice();
  }, [state.notice, actions]);

  const companionShown = Boolean(components.WritingCompanion) && (view === 'editor' || view === 'notes');
  useEffect(() => {
    if (!companionShown) setContextPickerOpen(false);
  }, [companionShown]);
  const advisor = useWorkspaceAdvisor(state, companionShown ? () => setContextPickerOpen(true) : undefined);

  const summaries = useWorkspaceSummaries({
    host: store,
    state,
    font,
    saveOpenDocument: actions.saveOpenDocument,
    setError: actions.setError,
  });

  async function switchProject(entry: RecentProjectEntry) {
    try {
      if (await actions.switchProject(() => openProjectFolder(entry.root_path))) await recovery.check();
    } catch {
      actions.leaveProject();
    }
  }

  async function resolveConflict(choice: 'reload' | 'keep') {
    setResolving(true);
    await actions.resolveConflict(choice);
    setResolving(false);
  }

  const formFile = view === 'outline_planner' && planning.dirty ? OUTLINE_RELPATH : null;

  /** Export and Reader Mode read the files on disk: unsaved edits are saved first, or left out knowingly. */
  async function openReadingDisk(name: 'export' | 'readerMode', feature: string) {
    const files = unsavedFiles(store.get(), formFile);
    if (files.length > 0 && actions.wantsSaveFirst(feature, files)) await planning.saveAll();
    show(name);
  }

  async function applyTemplate() {
    setApplying(true);
    const applied = await actions.applyOutlineTemplate(templateChoice);
    setApplying(false);
    if (applied) hide('outlineTemplate');
  }

  const { Banners, SettingsDialog, ProjectSettingsDialog, ExportDialog, AboutDialog, ReaderMode, ProjectSearch, ProgressPanel } = components;
  const banners = Banners ? <Banners /> : null;

  if (!project) {
    return (
      <div className="flex h-full flex-col">
        {banners}
        <div className="min-h-0 flex-1 overflow-y-auto">
          <ProjectHome onProjectOpen={(record) => void actions.openProject(record).then(recovery.check)} />
        </div>
        {guard.question}
      </div>
    );
  }

  const { ProfileEditor, HelpAssistant, WritingCompanion } = components;
  const layout =
    view === 'profiles' && ProfileEditor ? (
      <ProfileEditor
        project={project}
        initialType={state.profileType}
        onBack={() => actions.setView('editor')}
        recovered={recovery.profile}
        onRecoveredTaken={recovery.takeProfile}
      />
    ) : (
      <div className="flex min-h-0 flex-1">
        <ManuscriptNavigator
          state={state}
          actions={actions}
          onSwitchProject={(entry) => void switchProject(entry)}
          onMainMenu={() => guard.confirmLeave(actions.leaveProject)}
          progressPanel={
            ProgressPanel && (
              <ProgressPanel projectPath={project.root_path} isOpen={progressOpen} onToggle={() => setProgressOpen((was) => !was)} />
            )
          }
          hasPlanningScreen={Boolean(components.PlanningScreen)}
          hasPipeline={Boolean(components.PipelineScreen)}
          hasProfiles={Boolean(ProfileEditor)}
          onOpenProjectSettings={ProjectSettingsDialog && (() => show('projectSettings'))}
          onOpenSettings={SettingsDialog && (() => show('settings'))}
          onOpenAbout={AboutDialog && (() => show('about'))}
          aboutExtra={components.aboutExtra}
          renderChapterChildren={summaries.renderChapterChildren}
          isSummaryAncestor={summaries.isSummaryAncestor}
        />
        <WorkspaceMain
          state={state}
          actions={actions}
          components={components}
          views={summaries.views}
          font={font}
          onExport={ExportDialog && (() => void openReadingDisk('export', 'Export'))}
          planning={planning}
          bars={advisor.bar}
          toolbar={
            <WorkspaceToolbar
              state={state}
              font={font}
              onFontChange={setFont}
              onNewTemplate={() => show('outlineTemplate')}
              onReaderMode={ReaderMode && (() => void openReadingDisk('readerMode', 'Reader Mode'))}
              onGenerateSceneSummaries={summaries.onGenerateSceneSummaries}
              autoSplitRunning={summaries.autoSplitRunning}
              sceneRunEstimate={summaries.sceneRunEstimate}
            />
          }
        />
        {WritingCompanion && companionShown && (
          <WritingCompanion
            project={project}
            openChapter={state.openChapter}
            chapterText={() => openChapterText(store.get())}
            selection={actions.selection}
            onSummarizeAsScene={summaries.openNewSceneSummary}
            onOpenSettings={SettingsDialog && (() => show('settings'))}
            pickerOpen={contextPickerOpen}
            onPickerOpenChange={setContextPickerOpen}
          />
        )}
        {HelpAssistant && <HelpAssistant />}
      </div>
    );

  return (
    <div className="flex h-full flex-col">
      {banners}
      {layout}
      {open.outlineTemplate && (
        <OutlineTemplateDialog
          choice={templateChoice}
          onChoiceChange={setTemplateChoice}
          applying={applying}
          onApply={() => void applyTemplate()}
          onCancel={() => hide('outlineTemplate')}
        />
      )}
      {SettingsDialog && open.settings && <SettingsDialog onClose={() => hide('settings')} />}
      {AboutDialog && open.about && <AboutDialog onClose={() => hide('about')} />}
      {ProjectSettingsDialog && open.projectSettings && (
        <ProjectSettingsDialog
          project={project}
          onClose={() => hide('projectSettings')}
          onProjectUpdated={(record, update) => {
            actions.replaceProject(record);
            // The open outline (note or form) must not keep the old text, or a save would write it back.
            if (update?.outlineReplaced) {
              planning.filesChanged([OUTLINE_RELPATH]);
              void actions.reloadAfterReplace([OUTLINE_RELPATH], 'the outline template you applied');
            }
            hide('projectSettings');
          }}
        />
      )}
      {ExportDialog && open.export && <ExportDialog project={project} onClose={() => hide('export')} />}
      {ReaderMode && open.readerMode && <ReaderMode projectPath={project.root_path} onClose={() => hide('readerMode')} />}
      {ProjectSearch && open.search && (
        <ProjectSearch
          projectPath={project.root_path}
          unsavedFiles={unsavedFiles(state, formFile)}
          onSaveRequest={planning.saveAll}
          onFileModifiedByReplace={(relpaths) => {
            const formReloaded = planning.filesChanged(relpaths);
            void actions
              .reloadAfterReplace(relpaths)
              .then((reloaded) => (reloaded || formReloaded) && setToast('File updated by Global Replace'));
          }}
          onClose={() => hide('search')}
        />
      )}
      {state.conflict && (
        <ConflictDialog
          title={state.conflict.doc.title}
          disk={state.conflict.disk}
          mine={state.editor && sameDocument(state.editorDoc, state.conflict.doc) ? state.editor.text() : (state.draft?.text ?? '')}
          fromSave={state.conflict.fromSave}
          changedBy={state.conflict.changedBy}
          busy={resolving}
          onReload={() => void resolveConflict('reload')}
          onKeepMine={() => void resolveConflict('keep')}
          onClose={actions.dismissConflict}
        />
      )}
      {summaries.overlay}
      {advisor.popover}
      {recovery.element}
      {guard.question}
      <Toast text={toast} onDone={clearToast} />
      <CostNotice />
    </div>
  );
}
