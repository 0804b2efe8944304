/**
 * Before assembly writes into manuscript/: which chapters it will add, replace or keep, with the
 * changes of every chapter it replaces, and what happens to chapters the outline no longer has.
 */
import { useEffect, useState } from 'react';
import { failureText } from '../api/client';
import { DiffView } from '../versions';
import { loadAssemblyPreview } from './pipelineApi';
import { ASSEMBLY_ACTIONS, type AssemblyPreview } from './outputsModel';

export function AssemblyPreviewPanel({ projectPath, refreshKey }: { projectPath: string; refreshKey: unknown }) {
  const [preview, setPreview] = useState<AssemblyPreview | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [open, setOpen] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    setError(null);
    loadAssemblyPreview(projectPath)
      .then((reply) => live && setPreview(reply ?? {}))
      .catch((failure) => live && setError(failureText(failure)));
    return () => {
      live = false;
    };
  }, [projectPath, refreshKey]);

  if (error) return <p className="text-sm text-danger">{error}</p>;
  if (!preview) return null;
  const chapters = preview.chapters ?? [];
  const outside = preview.outside ?? [];
  return (
    <section aria-label="What assembly will do" className="space-y-2 rounded-lg border border-line bg-surface px-3 py-2 text-sm">
      <p className="font-semibold">What assembly will do in manuscript/</p>
      {(preview.missing ?? []).length > 0 && (
        <p className="text-warn">Chapters without an edited text yet: {(preview.missing ?? []).join(', ')}.</p>
      )}
      <ul className="space-y-1">
        {chapters.map((chapter) => (
          <li key={`${chapter.unit}-${chapter.filename}`}>
            <div className="flex flex-wrap items-center gap-2">
              <span>
                Chapter {chapter.unit}: manuscript/{chapter.filename} {ASSEMBLY_ACTIONS[chapter.action] ?? chapter.action}
              </span>
              {chapter.action === 'replace' && (
                <button
                  type="button"
                  className="btn btn-ghost px-2 py-0.5 text-xs"
                  aria-expanded={open === chapter.filename}
                  onClick={() => setOpen(open === chapter.filename ? null : chapter.filename)}
                >
                  {open === chapter.filename ? 'Hide changes' : 'Show changes'}
                </button>
              )}
            </div>
            {chapter.note && <p className="text-xs text-muted">{chapter.note}</p>}
            {open === chapter.filename && (
              <div className="mt-1 max-h-96 overflow-auto rounded border border-line">
                <DiffView before={chapter.before ?? ''} after={chapter.after ?? ''} beforeLabel="In manuscript/ now" afterLabel="After assembly" />
              </div>
            )}
          </li>
        ))}
      </ul>
      {outside.length > 0 && (
        <ul className="list-disc space-y-0.5 pl-5 text-xs text-muted">
          {outside.map((item) => (
            <li key={item.filename}>{item.note}</li>
          ))}
        </ul>
      )}
    </section>
  );
}
