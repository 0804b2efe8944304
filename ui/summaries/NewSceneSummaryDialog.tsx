/**
 * `NewSceneSummaryDialog`: opened by the Writing Companion's "Summarize as Scene". The AI drafts a
 * title and a summary of the selected text; the author edits them and stores them as a new scene
 * or over an existing one. While it generates or saves, nothing closes it.
 */
import { X } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { failureText } from '../api/client';
import { useModalFocus } from '../kit/useModalFocus';
import { nextFreeSceneNumber, saveQuestion, saveTarget, type SaveMode } from './newSceneSummary';
import { generateSceneSummary, statusText, writeSceneSummary, type SceneSummaryHeader } from './summariesApi';

export interface NewSceneSummaryDialogProps {
  folderPath: string;
  chapterFile: string;
  selectedText: string;
  existingScenes: SceneSummaryHeader[];
  /** Called with the stored scene number after a save, or with nothing. */
  onClose(storedIndex?: number): void;
  confirm?: (question: string) => boolean;
}

const generateTexts = { fallback: statusText((s) => `Generation failed (${s})`, 'Generation failed.') };
const saveTexts = { fallback: statusText((s) => `Save failed (${s})`, 'Could not save.') };

export function NewSceneSummaryDialog(props: NewSceneSummaryDialogProps) {
  const { folderPath, chapterFile, selectedText, existingScenes, onClose, confirm = (q: string) => window.confirm(q) } = props;
  const [title, setTitle] = useState('');
  const [summary, setSummary] = useState('');
  const [generating, setGenerating] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [mode, setMode] = useState<SaveMode>('new');
  const [chosen, setChosen] = useState<number | null>(existingScenes[0]?.index ?? null);
  const nextFree = nextFreeSceneNumber(existingScenes);
  const busy = generating || saving;
  const started = useRef(false);
  const dialog = useRef<HTMLDivElement>(null);
  const close = () => onClose();
  useModalFocus(dialog, busy ? undefined : close);

  async function generate(withHint: boolean) {
    setGenerating(true);
    setError(null);
    const hint = withHint && title.trim() ? title.trim() : null;
    try {
      const reply = await generateSceneSummary(folderPath, chapterFile, selectedText, hint, generateTexts);
      if (!hint) setTitle(reply?.title || 'Scene');
      setSummary(reply?.content ?? '');
    } catch (failure) {
      setError(failureText(failure, 'Generation failed.'));
    } finally {
      setGenerating(false);
    }
  }

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void generate(false);
    // Once per opening, however often it is drawn.
  }, []);

  async function save() {
    const target = saveTarget(mode, chosen, nextFree);
    const question = saveQuestion(mode, target, existingScenes);
    if (question !== null && !confirm(question)) return;
    setSaving(true);
    setError(null);
    try {
      await writeSceneSummary(folderPath, chapterFile, target, title.trim() || 'Scene', summary, saveTexts);
      onClose(target);
    } catch (failure) {
      setError(failureText(failure, 'Could not save.'));
      setSaving(false);
    }
  }

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && !busy) close();
      }}
    >
      <div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-label="New Scene Summary"
        className="flex max-h-[90vh] w-full max-w-2xl flex-col rounded-lg border border-line bg-panel text-ink shadow-2xl"
      >
        <header className="flex items-start gap-3 border-b border-line px-5 py-3">
          <div className="min-w-0 flex-1">
            <h2 className="text-lg font-semibold">New Scene Summary</h2>
            <p className="text-xs text-muted">Generated from selected text ({selectedText.length.toLocaleString()} chars)</p>
          </div>
          <button type="button" title="Close (Esc)" aria-label="Close (Esc)" disabled={busy} onClick={close} className="rounded p-1 text-muted hover:text-ink disabled:opacity-40">
            <X size={18} aria-hidden />
          </button>
        </header>
        <div className="min-h-0 flex-1 space-y-4 overflow-y-auto px-5 py-4 text-sm">
          <label className="block space-y-1">
            <span className="field-label">Title</span>
            <input
              className="field"
              value={title}
              disabled={busy}
              placeholder={generating ? 'Generating title...' : 'Scene title'}
              onChange={(event) => setTitle(event.target.value)}
            />
          </label>
          <label className="block space-y-1">
            <span className="field-label">Summary</span>
            <textarea
              className="field text-entry resize-y"
              rows={10}
              value={summary}
              disabled={busy}
              placeholder={generating ? 'Generating summary...' : 'Summary body'}
              onChange={(event) => setSummary(event.target.value)}
            />
          </label>
          <fieldset className="space-y-2 rounded-lg border border-line px-3 py-2" disabled={busy}>
            <legend className="px-1 text-xs font-semibold text-muted">Save as</legend>
            <label className="flex items-center gap-2">
              <input type="radio" name="scene-save-mode" checked={mode === 'new'} onChange={() => setMode('new')} />
              New scene <span className="text-xs text-muted">(will be Scene {nextFree})</span>
            </label>
            {existingScenes.length > 0 && (
              <div className="flex flex-wrap items-center gap-2">
                <label className="flex items-center gap-2">
                  <input type="radio" name="scene-save-mode" checked={mode === 'replace'} onChange={() => setMode('replace')} />
                  Replace existing scene
                </label>
                <select
                  className="field w-auto py-1"
                  aria-label="Existing scene"
                  value={chosen ?? ''}
                  onFocus={() => setMode('replace')}
                  onMouseDown={() => setMode('replace')}
                  onChange={(event) => {
                    setChosen(Number(event.target.value));
                    setMode('replace');
                  }}
                >
                  {existingScenes.map((scene) => (
                    <option key={scene.index} value={scene.index}>
                      Scene {scene.index} — {scene.title}
                    </option>
                  ))}
                </select>
              </div>
            )}
          </fieldset>
          {error && (
            <p role="alert" className="rounded border border-red-500/50 bg-red-500/10 px-3 py-2 text-danger">
              Error: {error}
            </p>
          )}
        </div>
        <footer className="flex items-center gap-2 border-t border-line px-5 py-3">
          <button type="button" className="btn mr-auto" title="Re-run the AI on the same selected text" disabled={busy} onClick={() => void generate(true)}>
            {generating ? 'Generating...' : 'Regenerate'}
          </button>
          <button type="button" className="btn" disabled={busy} onClick={close}>
            Discard
          </button>
          <button type="button" className="btn btn-primary" disabled={busy || !summary.trim()} onClick={() => void save()}>
            {saving ? 'Saving...' : 'Save'}
          </button>
        </footer>
      </div>
    </div>
  );
}
