/** `ArtifactReader`: one artifact of the run, as formatted Markdown or as indented JSON. */
import { useEffect, useMemo, useState } from 'react';
import { AlertCircle, BookOpen, Loader2, X } from 'lucide-react';
import { failureText } from '../api/client';
import type { ProjectRecord } from '../api/records';
import { renderDocumentMarkdown } from '../editor';
import { loadArtifact } from './pipelineApi';
import { jsonDisplay, type ArtifactFile } from './outputsModel';
import './artifactReader.css';

interface ArtifactReaderProps {
  project: ProjectRecord;
  path: string | null;
  onBack(): void;
}

function ArtifactBody({ file }: { file: ArtifactFile }) {
  const content = file.content ?? '';
  const html = useMemo(() => (file.kind === 'markdown' ? renderDocumentMarkdown(content) : ''), [file.kind, content]);
  if (file.exists === false) {
    return <p className="text-sm text-muted">This artifact hasn't been produced yet. It will appear here once the matching pipeline phase runs.</p>;
  }
  if (file.kind === 'json') return <pre className="artifact-json">{jsonDisplay(content)}</pre>;
  if (file.kind === 'markdown') return <div className="artifact-markdown" dangerouslySetInnerHTML={{ __html: html }} />;
  return null;
}

export function ArtifactReader({ project, path, onBack }: ArtifactReaderProps) {
  const [file, setFile] = useState<ArtifactFile | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!path) {
      setFile(null);
      setError(null);
      setLoading(false);
      return;
    }
    let current = true;
    setLoading(true);
    setError(null);
    loadArtifact(project.root_path, path)
      .then((reply) => current && setFile(reply ?? {}))
      .catch((failure) => current && setError(failureText(failure, 'Failed to load.')))
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
  }, [project.root_path, path]);

  if (!path) {
    return (
      <div className="flex min-w-0 flex-1 flex-col items-center justify-center gap-2 p-6 text-center text-sm text-muted">
        <BookOpen size={28} aria-hidden />
        <p>Select an artifact on the left to read it here.</p>
        <p>Every file the pipeline has written to disk is listed by category.</p>
      </div>
    );
  }
  return (
    <div className="flex min-w-0 flex-1 flex-col" aria-label="Artifact reader">
      <div className="flex items-center gap-2 border-b border-line px-4 py-2">
        <button type="button" className="btn btn-ghost px-1.5 py-1" title="Close reader" aria-label="Close reader" onClick={onBack}>
          <X size={14} />
        </button>
        <span className="min-w-0 flex-1 truncate font-mono text-xs" title={path}>
          {path}
        </span>
        {file?.exists && typeof file.words === 'number' && <span className="shrink-0 text-xs text-muted">{file.words} words</span>}
      </div>
      <div className="min-h-0 flex-1 space-y-3 overflow-y-auto px-6 py-4">
        {loading && (
          <p className="flex items-center gap-2 text-sm text-muted">
            <Loader2 size={14} className="animate-spin" aria-hidden />
            Loading…
          </p>
        )}
        {error && (
          <p role="alert" className="flex items-center gap-2 rounded border border-rose-500/40 bg-rose-500/10 px-2 py-1 text-sm text-danger">
            <AlertCircle size={14} aria-hidden />
            {error}
          </p>
        )}
        {file && <ArtifactBody file={file} />}
      </div>
    </div>
  );
}
