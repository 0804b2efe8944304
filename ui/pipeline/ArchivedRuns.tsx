/** The runs kept in pipeline/archive/: each can be opened file by file and restored in place of the current run. */
import { useCallback, useEffect, useState } from 'react';
import { Archive } from 'lucide-react';
import { failureText } from '../api/client';
import { ModalFrame } from '../kit/dialogParts';
import { loadArchives, restoreArchive } from './pipelineApi';
import type { ArchivedRun } from './outputsModel';

interface ArchivedRunsProps {
  projectPath: string;
  refreshKey: unknown;
  viewedArtifact: string | null;
  onView(path: string): void;
  onRestored(): void;
}

function ConfirmRestore({ run, onConfirm, onCancel }: { run: ArchivedRun; onConfirm(): void; onCancel(): void }) {
  return (
    <ModalFrame
      title="Restore this archived run?"
      closeTooltip="Close"
      onClose={onCancel}
      width="max-w-md"
      footer={
        <>
          <button type="button" className="btn" onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className="btn btn-primary" onClick={onConfirm}>
            Restore
          </button>
        </>
      }
    >
      <p className="text-sm">
        The files of {run.name} take the place of the current run's files of the same name. What they replace moves into a new archive
        first, so nothing is lost.{run.whole_run ? ' The run continues from where the archived run stood.' : ''}
      </p>
    </ModalFrame>
  );
}

export function ArchivedRuns({ projectPath, refreshKey, viewedArtifact, onView, onRestored }: ArchivedRunsProps) {
  const [archives, setArchives] = useState<ArchivedRun[]>([]);
  const [open, setOpen] = useState<string | null>(null);
  const [confirming, setConfirming] = useState<ArchivedRun | null>(null);
  const [restoring, setRestoring] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const load = useCallback(async () => {
    try {
      const reply = await loadArchives(projectPath);
      setArchives(Array.isArray(reply?.archives) ? reply.archives : []);
    } catch {
      // The catalogue above shows why the outputs could not load; the archives just stay hidden.
      setArchives([]);
    }
  }, [projectPath]);

  useEffect(() => {
    void load();
  }, [load, refreshKey]);

  const restore = async (run: ArchivedRun) => {
    setConfirming(null);
    setRestoring(true);
    setError(null);
    try {
      await restoreArchive(projectPath, run.path);
      await load();
      onRestored();
    } catch (failure) {
      setError(failureText(failure, 'Could not restore that run.'));
    } finally {
      setRestoring(false);
    }
  };

  if (archives.length === 0 && !error) return null;
  return (
    <section aria-label="Archived runs" className="mt-3 border-t border-line pt-2">
      <h3 className="flex items-center gap-2 px-2 py-1 text-sm font-medium">
        <Archive size={16} className="text-brand" aria-hidden />
        Archived runs
      </h3>
      {error && (
        <p role="alert" className="px-2 text-xs text-danger">
          {error}
        </p>
      )}
      {archives.map((run) => (
        <div key={run.path} className="px-2">
          <div className="flex items-center gap-2">
            <button
              type="button"
              className="min-w-0 flex-1 truncate rounded px-1 py-1 text-left text-sm hover:bg-surface"
              aria-expanded={open === run.path}
              title={run.path}
              onClick={() => setOpen(open === run.path ? null : run.path)}
            >
              {run.name}
            </button>
            <button type="button" className="btn btn-ghost px-2 py-0.5 text-xs" disabled={restoring} onClick={() => setConfirming(run)}>
              Restore
            </button>
          </div>
          {open === run.path && (
            <ul className="mb-1 ml-3">
              {(run.files ?? []).map((file) => (
                <li key={file}>
                  <button
                    type="button"
                    title={file}
                    aria-current={file === viewedArtifact ? 'true' : undefined}
                    className={`w-full truncate rounded px-1 py-0.5 text-left text-xs ${file === viewedArtifact ? 'bg-brand/20' : 'hover:bg-surface'}`}
                    onClick={() => onView(file)}
                  >
                    {file.slice(run.path.length + 1)}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      ))}
      {confirming && <ConfirmRestore run={confirming} onCancel={() => setConfirming(null)} onConfirm={() => void restore(confirming)} />}
    </section>
  );
}
