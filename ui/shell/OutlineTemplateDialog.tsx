import { TriangleAlert } from 'lucide-react';
import { useRef } from 'react';
import { useModalFocus } from '../kit/useModalFocus';
import type { OutlineTemplate } from './documentsApi';

interface OutlineTemplateDialogProps {
  choice: OutlineTemplate;
  onChoiceChange(choice: OutlineTemplate): void;
  applying: boolean;
  onApply(): void;
  onCancel(): void;
}

const choices: { value: OutlineTemplate; label: string; text: string }[] = [
  { value: 'novel', label: 'Novel', text: 'Full novel scaffold with three-act structure. Good for fiction and fantasy.' },
  {
    value: 'short_story',
    label: 'Short Story',
    text: 'Tight 2k-10k scaffold with Seven-Point, Freytag, and more. Pick one, delete the rest.',
  },
];

/** Regenerates notes/outline.md from one of the two scaffolds. */
export function OutlineTemplateDialog({ choice, onChoiceChange, applying, onApply, onCancel }: OutlineTemplateDialogProps) {
  const dialog = useRef<HTMLDivElement>(null);
  useModalFocus(dialog, applying ? undefined : onCancel);
  return (
    <div className="fixed inset-0 z-40 flex items-center justify-center bg-black/60 p-4">
      <div ref={dialog} role="dialog" aria-modal="true" aria-labelledby="outline-template-title" className="card w-full max-w-md p-6 shadow-2xl">
        <h2 id="outline-template-title" className="font-display text-xl text-ink">
          Apply Outline Template
        </h2>
        <p className="mt-2 text-sm text-muted">
          Choose a template to regenerate <code className="font-mono text-xs text-ink">notes/outline.md</code>.
        </p>
        <div className="mt-4 flex gap-3 rounded-lg border border-amber-500/40 bg-amber-500/10 px-3 py-2.5 text-sm">
          <TriangleAlert size={16} className="mt-0.5 shrink-0 text-amber-400" />
          <div>
            <p className="font-semibold text-amber-300">This will overwrite the current outline.</p>
            <p className="mt-0.5 text-xs text-muted">Any existing content in outline.md will be replaced. This cannot be undone.</p>
          </div>
        </div>
        <fieldset className="mt-4 space-y-2">
          {choices.map((option) => (
            <label
              key={option.value}
              className={`flex cursor-pointer gap-3 rounded-lg border px-3 py-2.5 transition ${
                choice === option.value ? 'border-brand bg-indigo-500/10' : 'border-line bg-surface'
              }`}
            >
              <input
                type="radio"
                name="outline-template"
                className="mt-1 accent-indigo-500"
                value={option.value}
                checked={choice === option.value}
                data-autofocus={choice === option.value ? '' : undefined}
                disabled={applying}
                onChange={() => onChoiceChange(option.value)}
              />
              <span>
                <span className="block text-sm font-semibold text-ink">{option.label}</span>
                <span className="block text-xs text-muted">{option.text}</span>
              </span>
            </label>
          ))}
        </fieldset>
        <div className="mt-5 flex justify-end gap-2">
          <button type="button" className="btn" disabled={applying} onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className="btn btn-primary" disabled={applying} onClick={onApply}>
            {applying ? 'Applying...' : 'Apply Template'}
          </button>
        </div>
      </div>
    </div>
  );
}
