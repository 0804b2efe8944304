/**
 * `OutputLibrary`, the Outputs tab: every artifact of the run by category at the left, and the
 * reader of the chosen one at the right.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import { BookOpen, ClipboardCheck, FileText, LayoutTemplate, ListChecks, Loader2, Mic, RefreshCw, type LucideIcon } from 'lucide-react';
import { failureText } from '../api/client';
import type { ProjectRecord } from '../api/records';
import { ArchivedRuns } from './ArchivedRuns';
import { ArtifactReader } from './ArtifactReader';
import { loadOutputs } from './pipelineApi';
import {
  CATEGORY_HINTS,
  firstExpanded,
  groupEntries,
  groupLabel,
  type OutputCatalogue,
  type OutputCategory,
  type OutputEntry,
} from './outputsModel';

const ICONS: Record<string, LucideIcon> = {
  bible: BookOpen,
  voice: Mic,
  design: LayoutTemplate,
  prose: FileText,
  reviews: ClipboardCheck,
  manifest: ListChecks,
};

interface OutputLibraryProps {
  project: ProjectRecord;
  /** Changes as the run takes steps: the catalogue loads again, so it follows the phases. */
  refreshKey?: unknown;
  viewedArtifact: string | null;
  onViewedArtifactChange(path: string | null): void;
  /** An archived run was restored in place of the current one. */
  onRestored?(): void;
}

function EntryButton({ entry, viewed, onChoose }: { entry: OutputEntry; viewed: boolean; onChoose(): void }) {
  const exists = entry.exists === true;
  return (
    <button
      type="button"
      title={entry.path}
      disabled={!exists}
      aria-current={viewed ? 'true' : undefined}
      onClick={onChoose}
      className={`flex w-full items-center gap-2 rounded px-2 py-1 text-left text-sm ${
        viewed ? 'bg-brand/20 text-ink' : exists ? 'hover:bg-surface' : 'opacity-45'
      }`}
    >
      <span className="min-w-0 flex-1 truncate">{entry.label || entry.path}</span>
      {entry.critic_type && <span className="rounded bg-surface px-1.5 text-[10px] uppercase text-muted">{entry.critic_type}</span>}
      <span className="shrink-0 text-xs text-muted">{exists ? (typeof entry.words === 'number' ? `${entry.words}w` : '') : '—'}</span>
    </button>
  );
}

function CategoryBlock(props: {
  category: OutputCategory;
  expanded: boolean;
  viewedArtifact: string | null;
  onToggle(): void;
  onChoose(path: string): void;
}) {
  const { category, expanded } = props;
  const Icon = ICONS[category.key] ?? ICONS.design;
  const hint = CATEGORY_HINTS[category.key] ?? '';
  return (
    <div>
      <button type="button" title={hint} aria-expanded={expanded} onClick={props.onToggle} className="flex w-full items-start gap-2 rounded px-2 py-2 text-left hover:bg-surface">
        <Icon size={16} className="mt-0.5 shrink-0 text-brand" aria-hidden />
        <span className="min-w-0 flex-1">
          <span className="block text-sm font-medium">{category.label}</span>
          <span className="block text-xs text-muted">{hint}</span>
        </span>
        <span className="shrink-0 text-xs text-muted">
          {category.exists_count ?? 0}/{category.count ?? 0}
        </span>
      </button>
      {expanded && (
        <div className="mb-2 ml-6 space-y-1">
          {groupEntries(category.entries ?? []).map((group, i) => (
            <div key={group.name ?? `ungrouped-${i}`}>
              {group.name && <p className="px-2 pt-1 text-[11px] font-semibold uppercase tracking-wide text-muted">{groupLabel(group.name)}</p>}
              {group.entries.map((entry) => (
                <EntryButton key={entry.path} entry={entry} viewed={entry.path === props.viewedArtifact} onChoose={() => props.onChoose(entry.path)} />
              ))}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

export function OutputLibrary({ project, refreshKey, viewedArtifact, onViewedArtifactChange, onRestored }: OutputLibraryProps) {
  const [catalogue, setCatalogue] = useState<OutputCatalogue | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [expanded, setExpanded] = useState<Set<string>>(new Set());
  const expandedRef = useRef(expanded);
  expandedRef.current = expanded;

  const load = useCallback(async () => {
    setLoading(true);
    setError(null);
    try {
      const reply = (await loadOutputs(project.root_path)) ?? {};
      setCatalogue(reply);
      if (expandedRef.current.size === 0) setExpanded(new Set([firstExpanded(reply)]));
    } catch (failure) {
      setError(failureText(failure, 'Failed to load outputs.'));
    } finally {
      setLoading(false);
    }
  }, [project.root_path]);

  useEffect(() => {
    void load();
  }, [load, refreshKey]);

  const toggle = (key: string) =>
    setExpanded((current) => {
      const next = new Set(current);
      if (!next.delete(key)) next.add(key);
      return next;
    });

  return (
    <div className="flex min-h-0 flex-1">
      <aside className="flex w-80 shrink-0 flex-col border-r border-line" aria-label="Output Library">
        <div className="flex items-center border-b border-line px-3 py-2">
          <h2 className="text-sm font-semibold">Output Library</h2>
          <button
            type="button"
            className="btn btn-ghost ml-auto px-1.5 py-1"
            title="Refresh the catalog"
            aria-label="Refresh the catalog"
            disabled={loading}
            onClick={() => void load()}
          >
            <RefreshCw size={14} className={loading ? 'animate-spin' : ''} />
          </button>
        </div>
        <div className="min-h-0 flex-1 space-y-1 overflow-y-auto p-2">
          {error && (
            <p role="alert" className="rounded border border-rose-500/40 bg-rose-500/10 px-2 py-1 text-sm text-danger">
              {error}
            </p>
          )}
          {loading && !catalogue && (
            <p className="flex items-center gap-2 px-2 text-sm text-muted">
              <Loader2 size={14} className="animate-spin" aria-hidden />
              Loading outputs…
            </p>
          )}
          {(catalogue?.categories ?? []).map((category) => (
            <CategoryBlock
              key={category.key}
              category={category}
              expanded={expanded.has(category.key)}
              viewedArtifact={viewedArtifact}
              onToggle={() => toggle(category.key)}
              onChoose={onViewedArtifactChange}
            />
          ))}
          <ArchivedRuns
            projectPath={project.root_path}
            refreshKey={refreshKey}
            viewedArtifact={viewedArtifact}
            onView={onViewedArtifactChange}
            onRestored={() => {
              void load();
              onRestored?.();
            }}
          />
        </div>
      </aside>
      <ArtifactReader project={project} path={viewedArtifact} onBack={() => onViewedArtifactChange(null)} />
    </div>
  );
}
