/**
 * `PipelineScreen`: where the author drives the autonomous pipeline of the open project, in three
 * tabs — Run, Outputs (the artifact library) and Chat (the pipeline companion). Only the open tab
 * exists; the run controls, the custom instructions and the artifact being viewed belong to the
 * screen and survive tab changes.
 */
import { useState } from 'react';
import { ArrowLeft, Library, MessageSquare, Play } from 'lucide-react';
import type { ProjectRecord } from '../api/records';
import { OutputLibrary } from './OutputLibrary';
import { PipelineCompanion } from './PipelineCompanion';
import { runCondition, unitCounter } from './pipelineModel';
import { RunTab } from './RunTab';
import { usePipelineRun } from './usePipelineRun';

export interface PipelineScreenProps {
  project: ProjectRecord;
  onBack(): void;
}

type Tab = 'run' | 'outputs' | 'chat';

const TABS: { key: Tab; label: string; icon: typeof Play }[] = [
  { key: 'run', label: 'Run', icon: Play },
  { key: 'outputs', label: 'Outputs', icon: Library },
  { key: 'chat', label: 'Chat', icon: MessageSquare },
];

function StatusBadge({ status }: { status: string | undefined }) {
  const tone =
    status === 'complete'
      ? 'bg-emerald-500/15 text-ok'
      : status === 'failed'
        ? 'bg-rose-500/15 text-danger'
        : 'bg-sky-500/15 text-sky-400';
  return (
    <span data-testid="run-status" className={`rounded-full px-2 py-0.5 text-xs font-medium ${tone}`}>
      {status ?? ''}
    </span>
  );
}

export function PipelineScreen({ project, onBack }: PipelineScreenProps) {
  const run = usePipelineRun(project);
  const [tab, setTab] = useState<Tab>('run');
  const [viewedArtifact, setViewedArtifact] = useState<string | null>(null);
  const counter = unitCounter(run.runState);
  const active = runCondition(run.runState) !== 'none';

  return (
    <section className="flex min-h-0 flex-1 flex-col" aria-label="Autonomous Pipeline">
      <header className="flex items-center gap-3 border-b border-line px-4 py-2">
        <button type="button" className="btn btn-ghost px-2" title="Back to editor" aria-label="Back to editor" onClick={onBack}>
          <ArrowLeft size={16} />
        </button>
        <h1 className="text-base font-semibold">Autonomous Pipeline</h1>
        {active && <StatusBadge status={run.runState?.status} />}
        {counter && <span className="ml-auto text-sm text-muted">{counter}</span>}
      </header>
      <nav className="flex gap-1 border-b border-line px-4" role="tablist" aria-label="Pipeline">
        {TABS.map(({ key, label, icon: Icon }) => (
          <button
            key={key}
            type="button"
            role="tab"
            aria-selected={tab === key}
            onClick={() => setTab(key)}
            className={`-mb-px flex items-center gap-1.5 border-b-2 px-3 py-2 text-sm ${
              tab === key ? 'border-brand text-ink' : 'border-transparent text-muted hover:text-ink'
            }`}
          >
            <Icon size={14} aria-hidden />
            {label}
          </button>
        ))}
      </nav>
      <div className="flex min-h-0 flex-1">
        {tab === 'run' && <RunTab run={run} projectPath={project.root_path} />}
        {tab === 'outputs' && (
          <OutputLibrary
            project={project}
            refreshKey={run.runState?.steps}
            viewedArtifact={viewedArtifact}
            onViewedArtifactChange={setViewedArtifact}
            onRestored={() => void run.loadRunState()}
          />
        )}
        {tab === 'chat' && <PipelineCompanion project={project} run={run} viewedArtifact={viewedArtifact} />}
      </div>
    </section>
  );
}
