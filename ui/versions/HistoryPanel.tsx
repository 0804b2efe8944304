/**
 * `HistoryPanel`: the kept versions of the open document, newest first, beside the editor. A
 * version opens side by side with the current text; "Restore this version" saves it as an ordinary
 * save, so the text it replaces is kept too and a restore can itself be undone from here.
 */
import { History, X } from 'lucide-react';
import { useEffect, useState } from 'react';
import { failureText } from '../api/client';
import { buttonClass, ModalFrame, primaryButtonClass } from '../kit/dialogParts';
import { DiffView } from './DiffView';
import { listHistory, readHistoryVersion, type DocumentAddress, type HistoryEntry } from './versionsApi';

export interface HistoryPanelProps {
  doc: DocumentAddress & { title: string };
  /** Rises after every save of the document, so the list follows. */
  revision: number;
  /** The editor's current text. */
  currentText(): string;
  /** Saves `content` as the document; resolves true when it was written. */
  onRestore(content: string): Promise<boolean>;
  onClose(): void;
}

export function savedAtText(savedAt: string, locale?: string): string {
  const date = new Date(savedAt);
  return Number.isNaN(date.getTime()) ? savedAt : date.toLocaleString(locale, { dateStyle: 'medium', timeStyle: 'short' });
}

interface Opened {
  entry: HistoryEntry;
  content: string;
  current: string;
}

export function HistoryPanel({ doc, revision, currentText, onRestore, onClose }: HistoryPanelProps) {
  const [entries, setEntries] = useState<HistoryEntry[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [opened, setOpened] = useState<Opened | null>(null);
  const [restoring, setRestoring] = useState(false);
  const { kind, folderPath, filename } = doc;

  useEffect(() => {
    let live = true;
    setError(null);
    listHistory({ kind, folderPath, filename })
      .then((list) => live && setEntries(list))
      .catch((caught) => live && (setEntries([]), setError(failureText(caught))));
    return () => {
      live = false;
    };
  }, [kind, folderPath, filename, revision]);

  async function open(entry: HistoryEntry) {
    setError(null);
    try {
      const content = await readHistoryVersion({ kind, folderPath, filename }, entry.id);
      setOpened({ entry, content, current: currentText() });
    } catch (caught) {
      setError(failureText(caught));
    }
  }

  async function restore() {
    if (!opened) return;
    setRestoring(true);
    const done = await onRestore(opened.content);
    setRestoring(false);
    if (done) setOpened(null);
  }

  return (
    <aside aria-label="History" className="flex w-80 shrink-0 flex-col border-l border-line bg-panel">
      <header className="flex items-center justify-between border-b border-line px-3 py-2">
        <h2 className="flex items-center gap-1.5 text-sm font-semibold">
          <History size={14} /> History
        </h2>
        <button type="button" title="Close history" aria-label="Close history" onClick={onClose} className="rounded p-1 text-muted hover:text-ink">
          <X size={16} />
        </button>
      </header>
      <p className="px-3 pt-2 text-xs text-muted">Versions of {doc.title} kept at each save. Click one to compare it with your text.</p>
      {error && (
        <p role="alert" className="px-3 pt-2 text-xs text-danger">
          Error: {error}
        </p>
      )}
      <div className="min-h-0 flex-1 overflow-y-auto px-2 py-2">
        {entries === null ? (
          <p className="px-1 text-sm text-muted">Loading...</p>
        ) : entries.length === 0 ? (
          <p className="px-1 text-sm text-muted">No earlier versions yet. Each save keeps the version it replaces.</p>
        ) : (
          <ul className="space-y-1">
            {entries.map((entry) => (
              <li key={entry.id}>
                <button
                  type="button"
                  title="Compare this version with your text"
                  onClick={() => void open(entry)}
                  className="w-full rounded-md px-2 py-1.5 text-left text-sm hover:bg-surface"
                >
                  <span className="block text-ink">{savedAtText(entry.saved_at)}</span>
                  <span className="block text-xs text-muted">
                    {entry.words.toLocaleString()} {entry.words === 1 ? 'word' : 'words'}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
      {opened && (
        <ModalFrame
          title={`Version of ${savedAtText(opened.entry.saved_at)}`}
          closeTooltip="Close"
          onClose={() => setOpened(null)}
          width="max-w-6xl"
          footer={
            <>
              <button type="button" className={buttonClass} onClick={() => setOpened(null)}>
                Close
              </button>
              <button type="button" className={primaryButtonClass} disabled={restoring} onClick={() => void restore()}>
                {restoring ? 'Restoring...' : 'Restore this version'}
              </button>
            </>
          }
        >
          <div className="h-[60vh] overflow-hidden rounded border border-line">
            <DiffView before={opened.content} after={opened.current} beforeLabel="This version" afterLabel="Your text now" />
          </div>
        </ModalFrame>
      )}
    </aside>
  );
}
