import { FolderOpen } from 'lucide-react';
import type { ProjectRecord } from '../api/records';
import { ProjectHomeCreateForm } from './ProjectHomeCreateForm';
import { ProjectHomeRecent } from './ProjectHomeRecent';
import { ProjectHomeAddBookForm, ProjectHomeSeriesBrowser } from './ProjectHomeSeries';
import { StoryTypeGrid } from './StoryTypeGrid';
import { useProjectHome, type ProjectHomeModel } from './useProjectHome';

interface ProjectHomeProps {
  /** Receives the record of every project reached from this screen. */
  onProjectOpen(record: ProjectRecord): void;
}

function MainMode({ home }: { home: ProjectHomeModel }) {
  return (
    <div>
      <h2 className="font-display text-2xl text-ink">New Project</h2>
      <p className="mt-1 mb-5 text-sm text-muted">
        Pick the kind of story you're starting. The outline scaffold is chosen automatically; you can swap it later from
        the editor.
      </p>
      <StoryTypeGrid disabled={home.busy} onChoose={home.startCreate} />
      <div className="my-6 flex items-center gap-3 text-xs text-muted">
        <span className="h-px flex-1 bg-line" />
        or
        <span className="h-px flex-1 bg-line" />
      </div>
      <div className="flex items-center gap-4">
        <button
          type="button"
          className="btn px-4 py-2"
          title="Open an existing project or series folder"
          disabled={home.busy}
          onClick={home.openFolder}
        >
          <FolderOpen size={16} className="text-indigo-400" />
          Open Project
        </button>
        <span className="text-sm text-muted">Opens a folder. Detects whether it's a project or a series.</span>
      </div>
    </div>
  );
}

/** The screen shown while no project is open: create, open, browse a series, reopen a recent project. */
export function ProjectHome({ onProjectOpen }: ProjectHomeProps) {
  const home = useProjectHome(onProjectOpen);
  return (
    <div className="flex min-h-full flex-col">
      <header className="border-b border-line px-10 py-6">
        <h1 className="font-display text-3xl tracking-tight text-ink">Tessaly</h1>
        <p className="mt-1 text-sm text-muted">Your local writing workspace</p>
      </header>
      <div className="mx-auto flex w-full max-w-6xl flex-1 gap-10 px-10 py-8">
        <section className="w-3/5 min-w-0">
          <div className="card p-6">
            {home.mode === 'main' && <MainMode home={home} />}
            {home.mode === 'create_form' && <ProjectHomeCreateForm home={home} />}
            {home.mode === 'series_browser' && <ProjectHomeSeriesBrowser home={home} />}
            {home.mode === 'add_book_form' && <ProjectHomeAddBookForm home={home} />}
          </div>
          {home.error && (
            <div role="alert" className="mt-4 rounded-lg border border-rose-500/40 bg-rose-500/10 px-4 py-3 text-sm">
              <p className="text-danger">Error: {home.error}</p>
              <p className="mt-1 text-xs text-muted">Make sure the Tessaly backend is running on port 8000.</p>
            </div>
          )}
        </section>
        <aside className="w-2/5 min-w-0">
          <ProjectHomeRecent recent={home.recent} loading={home.recentLoading} busy={home.busy} onOpen={home.openRecent} onForget={home.forgetRecent} />
        </aside>
      </div>
      <footer className="border-t border-line px-10 py-4 text-center text-xs text-muted">
        Projects and series are stored as plain Markdown files. You can read and back them up anywhere.
      </footer>
    </div>
  );
}
