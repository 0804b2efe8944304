import { useState, type ReactNode } from 'react';
import { HistoryPanel } from '../versions';
import { DocumentPane } from './DocumentPane';
import { ErrorStrip } from '../kit/ErrorStrip';
import type { WorkspaceActions } from './workspaceActions';
import type { WorkspaceComponents } from './workspaceComponents';
import { recordText, shownDocument, type WorkspaceState } from './workspaceState';
import { WorkspaceHeader } from './WorkspaceHeader';
import { cachedWordCount } from './wordCount';

interface WorkspaceMainProps {
  state: WorkspaceState;
  actions: WorkspaceActions;
  components: WorkspaceComponents;
  font: string;
  toolbar?: ReactNode;
  /** The views of other features, by view name (the summary views). */
  views?: Partial<Record<WorkspaceState['view'], ReactNode>>;
  onExport?: () => void;
  /** The planning view's unsaved flag, its save hook, and the key that makes it load afresh. */
  planning: {
    setDirty(dirty: boolean): void;
    registerSave(save: (() => Promise<boolean>) | null): void;
    formKey: number;
  };
}

/** The main area: the header and text of the two text views, or the screen of another view. */
export function WorkspaceMain({ state, actions, components, font, toolbar, views, onExport, planning }: WorkspaceMainProps) {
  const [historyOpen, setHistoryOpen] = useState(false);
  const { project, view } = state;
  if (!project) return null;
  const back = () => actions.setView('editor');
  const strip = <ErrorStrip error={state.error} onDismiss={() => actions.setError(null)} />;

  const other = views?.[view];
  if (other) {
    return (
      <main className="flex min-w-0 flex-1 flex-col">
        {strip}
        {other}
      </main>
    );
  }
  if (view === 'outline_planner' && components.PlanningScreen) {
    const { PlanningScreen } = components;
    return (
      <main className="flex min-w-0 flex-1 flex-col">
        {strip}
        <PlanningScreen
          key={planning.formKey}
          project={project}
          onBack={back}
          onDirtyChange={planning.setDirty}
          onSwitchToRaw={() => void actions.showNote('outline.md', 'Outline')}
          registerSave={planning.registerSave}
        />
      </main>
    );
  }
  if (view === 'pipeline' && components.PipelineScreen) {
    const { PipelineScreen } = components;
    return (
      <main className="flex min-w-0 flex-1 flex-col">
        {strip}
        <PipelineScreen project={project} onBack={back} />
      </main>
    );
  }

  // The text views; any view without its screen falls back to them.
  const notes = view === 'notes';
  const title = notes ? (state.openNote?.title ?? 'No note open') : (state.openChapter?.title ?? 'No chapter open');
  const hasDocument = notes ? state.openNote !== null : state.openChapter !== null;
  const shown = shownDocument(state);
  const editor = state.editor;
  return (
    <main className="flex min-w-0 flex-1 flex-col">
      <WorkspaceHeader
        title={title}
        wordCount={hasDocument ? cachedWordCount(recordText(state, notes ? 'note' : 'chapter')) : null}
        unsaved={state.unsaved}
        canSave={state.unsaved && hasDocument}
        onNewChapter={() => void actions.createChapter()}
        onSave={() => void actions.saveOpenDocument()}
        onExport={onExport}
        onToggleHistory={shown ? () => setHistoryOpen((open) => !open) : undefined}
        historyOpen={historyOpen}
      />
      {strip}
      <div className="flex min-h-0 flex-1">
        <DocumentPane state={notes ? state : { ...state, view: 'editor' }} actions={actions} font={font} toolbar={toolbar} />
        {historyOpen && shown && (
          <HistoryPanel
            key={`${shown.kind}:${shown.filename}`}
            doc={{ ...shown, folderPath: project.root_path }}
            revision={state.saves}
            currentText={() => (editor ? editor.text() : recordText(state, shown.kind))}
            onRestore={actions.restoreVersion}
            onClose={() => setHistoryOpen(false)}
          />
        )}
      </div>
    </main>
  );
}
