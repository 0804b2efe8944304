/**
 * `ProjectSearchDialog` ("Global Search + Replace"): finds a text in every file of the project,
 * replaces the chosen hits file by file or all at once, and undoes the last replace from the
 * backend's snapshot. Opened by Ctrl+Shift+F; Escape, the close button or a click outside closes it.
 */
import { Search, X } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { useModalFocus } from '../kit/useModalFocus';
import { SearchResults } from './SearchResults';
import { chosenCount, notChangedLines, replacedText, statusText } from './searchChoice';
import { useProjectSearch, type ProjectSearchProps } from './useProjectSearch';

function Switch({ label, tooltip, on, onToggle }: { label: string; tooltip: string; on: boolean; onToggle(): void }) {
  return (
    <button
      type="button"
      title={tooltip}
      aria-label={tooltip}
      aria-pressed={on}
      onClick={onToggle}
      className={`h-8 w-9 rounded border text-sm font-semibold ${
        on ? 'border-[var(--color-accent)] bg-[var(--color-accent)] text-white' : 'border-[var(--color-border)] text-[var(--color-text-muted)]'
      }`}
    >
      {label}
    </button>
  );
}

export function ProjectSearchDialog(props: ProjectSearchProps) {
  const model = useProjectSearch(props);
  const box = useRef<HTMLDivElement>(null);
  const { onClose } = props;
  useModalFocus(box, onClose);
  // Escape closes at any time, also when the focus has left the dialog (a button that vanished).
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !event.defaultPrevented) onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [onClose]);

  const chosen = chosenCount(model.chosen);
  const notChanged = notChangedLines(model.lastReplace?.result.failed);
  const status = statusText({ searching: model.searching, error: model.searchError, result: model.result, findText: model.findText, chosen });

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={box}
        role="dialog"
        aria-modal="true"
        aria-label="Global Search + Replace"
        className="flex max-h-[85vh] w-full max-w-4xl flex-col rounded-lg border border-[var(--color-border)] bg-[var(--color-bg-panel)] text-[var(--color-text-primary)] shadow-2xl"
      >
        <header className="flex items-center gap-2 border-b border-[var(--color-border)] px-5 py-3">
          <Search size={18} aria-hidden className="text-[var(--color-accent)]" />
          <h2 className="flex-1 text-lg font-semibold">Global Search + Replace</h2>
          <button type="button" title="Close (Esc)" aria-label="Close (Esc)" onClick={onClose} className="rounded p-1 text-[var(--color-text-muted)] hover:text-[var(--color-text-primary)]">
            <X size={18} />
          </button>
        </header>

        <div className="space-y-2 border-b border-[var(--color-border)] px-5 py-3">
          <div className="flex gap-2">
            <input
              data-autofocus
              className="field flex-1"
              aria-label="Find"
              placeholder="Find (min 2 characters)…"
              value={model.findText}
              onChange={(event) => model.setFindText(event.target.value)}
            />
            <Switch label="Aa" tooltip="Case-sensitive" on={model.caseSensitive} onToggle={model.toggleCase} />
            <Switch label="W" tooltip="Whole word" on={model.wholeWord} onToggle={model.toggleWholeWord} />
          </div>
          <input
            className="field w-full"
            aria-label="Replace with"
            placeholder="Replace with…"
            value={model.replaceText}
            onChange={(event) => model.setReplaceText(event.target.value)}
          />
          <p role="status" className={`text-sm ${model.searchError && !model.searching ? 'text-rose-400' : 'text-[var(--color-text-muted)]'}`}>
            {status}
          </p>
        </div>

        <div className="min-h-0 flex-1 overflow-y-auto px-5 py-3">
          <SearchResults model={model} />
        </div>

        <footer className="space-y-2 border-t border-[var(--color-border)] px-5 py-3">
          {model.pending && (
            <div role="alertdialog" aria-label="Unsaved changes" className="rounded border border-amber-500/60 bg-amber-500/10 p-3 text-sm">
              <p className="font-semibold">Unsaved changes</p>
              <p className="mt-1 text-[var(--color-text-muted)]">
                {model.pending.files.join(', ')} {model.pending.files.length === 1 ? 'has' : 'have'} edits that are not saved yet and{' '}
                {model.pending.files.length === 1 ? 'is' : 'are'} in the replace set. Save first, so that the replace keeps them.
              </p>
              <div className="mt-2 flex gap-2">
                <button type="button" className="btn btn-primary" onClick={model.saveAndContinue}>
                  Save &amp; Continue
                </button>
                <button type="button" className="btn" onClick={model.cancelPending}>
                  Cancel
                </button>
              </div>
            </div>
          )}
          {model.lastReplace && notChanged.length > 0 && (
            <div role="alert" aria-label="Replace stopped part-way" className="rounded border border-rose-500/60 bg-rose-500/10 p-3 text-sm">
              <p className="font-semibold">Some files could not be changed</p>
              <ul className="mt-1 list-disc pl-5 text-[var(--color-text-muted)]">
                {notChanged.map((line) => (
                  <li key={line}>{line}</li>
                ))}
              </ul>
              <p className="mt-1 text-[var(--color-text-muted)]">
                {model.lastReplace.paths.length === 1 ? 'Changed' : 'Changed files'}: {model.lastReplace.paths.join(', ')}. Undo puts{' '}
                {model.lastReplace.paths.length === 1 ? 'it' : 'them'} back.
              </p>
            </div>
          )}
          {model.actionError && (
            <p role="alert" className="text-sm text-rose-400">
              {model.actionError}
            </p>
          )}
          <div className="flex items-center gap-3">
            {model.lastReplace && (
              <>
                <span className="text-sm text-[var(--color-text-muted)]">
                  {replacedText(model.lastReplace.result.replacements_made, model.lastReplace.result.files_modified)}
                </span>
                <button
                  type="button"
                  className="btn h-7 px-2 text-xs"
                  title="Restore all touched files from the pre-replace snapshot"
                  disabled={model.working}
                  onClick={model.undo}
                >
                  Undo
                </button>
              </>
            )}
            {!model.pending && (
              <div className="ml-auto flex items-center gap-3">
                {model.working && <span className="text-sm text-[var(--color-text-muted)]">Working…</span>}
                <button type="button" className="btn btn-primary" disabled={model.working || chosen === 0} onClick={() => model.replaceAll()}>
                  Replace All ({chosen})
                </button>
              </div>
            )}
          </div>
        </footer>
      </div>
    </div>
  );
}
