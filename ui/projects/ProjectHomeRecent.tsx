import { X } from 'lucide-react';
import { recentDateText } from './dateText';
import type { RecentProjectEntry } from './projectsApi';
import { storyTypeLabel } from './storyTypes';

interface ProjectHomeRecentProps {
  recent: RecentProjectEntry[];
  /** True until the backend first answered. */
  loading: boolean;
  busy: boolean;
  onOpen(entry: RecentProjectEntry): void;
  onForget(entry: RecentProjectEntry): void;
}

function Dot() {
  return <span className="text-dim"> . </span>;
}

/** The recent projects, newest first, each with a remove button in its corner. */
export function ProjectHomeRecent({ recent, loading, busy, onOpen, onForget }: ProjectHomeRecentProps) {
  return (
    <section aria-labelledby="recent-heading">
      <h2 id="recent-heading" className="font-display text-lg text-ink">
        Recent Projects
      </h2>
      <p className="mt-1 mb-4 text-xs text-muted">
        Newest first. Click to open. Use [X] to remove from this list (does not delete files).
      </p>
      {loading ? (
        <p role="status" className="rounded-lg border border-dashed border-line px-4 py-6 text-center text-sm text-muted">
          Loading recent projects...
        </p>
      ) : recent.length === 0 ? (
        <p className="rounded-lg border border-dashed border-line px-4 py-6 text-center text-sm text-muted">
          No recent projects yet.
        </p>
      ) : (
        <ul className="space-y-2">
          {recent.map((entry, index) => {
            const date = recentDateText(entry.last_opened);
            return (
              <li key={`${entry.project_id}-${index}`} className="group relative">
                <button
                  type="button"
                  disabled={!entry.exists || busy}
                  title={entry.exists ? `Open ${entry.title}` : 'Folder not found on disk'}
                  onClick={() => onOpen(entry)}
                  className={`w-full rounded-lg border border-line bg-surface px-4 py-3 pr-9 text-left transition enabled:hover:border-brand ${
                    entry.exists ? '' : 'opacity-45'
                  }`}
                >
                  <span className="block truncate text-sm font-semibold text-ink">
                    {entry.title}
                    {!entry.exists && <span className="ml-1.5 font-normal text-muted">(not found)</span>}
                  </span>
                  <span className="mt-0.5 block truncate text-xs text-muted">
                    {storyTypeLabel(entry.story_type)}
                    {entry.series_name && (
                      <>
                        <Dot />
                        Series: {entry.series_name}
                      </>
                    )}
                    {date && (
                      <>
                        <Dot />
                        {date}
                      </>
                    )}
                  </span>
                </button>
                <button
                  type="button"
                  title="Remove from recent list (does not delete files)"
                  aria-label="Remove from recent list"
                  disabled={busy}
                  onClick={() => onForget(entry)}
                  className="absolute top-2 right-2 rounded p-1 text-muted opacity-60 transition group-hover:opacity-100 hover:bg-panel hover:text-rose-400 focus:opacity-100 disabled:opacity-30"
                >
                  <X size={14} />
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
