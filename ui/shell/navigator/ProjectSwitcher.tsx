import { ChevronDown } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { fetchRecentProjects, type RecentProjectEntry } from '../../projects';
import type { ProjectRecord } from '../../api/records';

interface ProjectSwitcherProps {
  project: ProjectRecord;
  /** Opens another project by its folder. */
  onSwitch(entry: RecentProjectEntry): void;
  onBackToDashboard(): void;
}

/** The open project's title; a click lists the recent projects to switch to. */
export function ProjectSwitcher({ project, onSwitch, onBackToDashboard }: ProjectSwitcherProps) {
  const [open, setOpen] = useState(false);
  const [recent, setRecent] = useState<RecentProjectEntry[]>([]);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    let live = true;
    fetchRecentProjects().then((list) => live && setRecent(list));
    const closeOutside = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', closeOutside);
    return () => {
      live = false;
      document.removeEventListener('mousedown', closeOutside);
    };
  }, [open]);

  const present = recent.filter((entry) => entry.exists);

  return (
    <div ref={box} className="relative min-w-0 flex-1">
      <button
        type="button"
        title="Switch to a different project"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
        className="flex w-full min-w-0 items-center gap-1 rounded-md px-2 py-1 text-left text-sm font-semibold text-ink hover:bg-surface"
      >
        <span className="truncate">{project.title}</span>
        <ChevronDown size={14} className={`shrink-0 text-muted transition ${open ? 'rotate-180' : ''}`} />
      </button>
      {open && (
        <div
          role="menu"
          className="absolute top-full left-0 z-30 mt-1 w-64 overflow-hidden rounded-lg border border-line bg-panel py-1 shadow-2xl shadow-black/40"
        >
          {recent.length === 0 && <p className="px-3 py-2 text-xs text-muted">No recent projects</p>}
          <div className="max-h-72 overflow-y-auto">
            {present.map((entry) => {
              const current = entry.root_path === project.root_path;
              return (
                <button
                  key={`${entry.project_id}-${entry.root_path}`}
                  type="button"
                  role="menuitem"
                  onClick={() => {
                    setOpen(false);
                    if (!current) onSwitch(entry);
                  }}
                  className={`block w-full px-3 py-2 text-left transition ${
                    current ? 'bg-indigo-500/15' : 'hover:bg-surface'
                  }`}
                >
                  <span className="block truncate text-sm text-ink">{entry.title}</span>
                  {entry.series_name && <span className="block truncate text-xs text-muted">{entry.series_name}</span>}
                </button>
              );
            })}
          </div>
          <div className="mt-1 border-t border-line pt-1">
            <button
              type="button"
              role="menuitem"
              onClick={() => {
                setOpen(false);
                onBackToDashboard();
              }}
              className="block w-full px-3 py-2 text-left text-sm text-muted hover:bg-surface hover:text-ink"
            >
              Back to Dashboard
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
