/** Asked before a start when a previous run left material: revise it, start fresh, or cancel. */
import { existingMaterialText, type ExistingMaterial } from './pipelineModel';

interface ExistingMaterialDialogProps {
  record: ExistingMaterial;
  onChoose(mode: 'fresh' | 'revise'): void;
  onCancel(): void;
}

const CHOICES = [
  {
    mode: 'revise',
    title: 'Revise with Existing Feedback',
    description:
      'Keep the bible and voice spec. Re-run the writer for each chapter using existing critic feedback to improve the prose. The critics will re-evaluate each revision.',
  },
  {
    mode: 'fresh',
    title: 'Start Fresh',
    description: 'Overwrite everything. Generate a new bible, voice spec, outline, and all chapters from the creative brief.',
  },
] as const;

export function ExistingMaterialDialog({ record, onChoose, onCancel }: ExistingMaterialDialogProps) {
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4">
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Existing Material Found"
        className="w-full max-w-lg space-y-4 rounded-lg border border-line bg-panel p-5 text-ink shadow-2xl"
      >
        <h2 className="text-lg font-semibold">Existing Material Found</h2>
        <p className="text-sm">{existingMaterialText(record)}</p>
        <div className="space-y-2">
          {CHOICES.map((choice) => (
            <button
              key={choice.mode}
              type="button"
              className="block w-full rounded-lg border border-line bg-surface px-4 py-3 text-left hover:border-brand"
              onClick={() => onChoose(choice.mode)}
            >
              <span className="block font-semibold">{choice.title}</span>
              <span className="block text-xs text-muted">{choice.description}</span>
            </button>
          ))}
        </div>
        <button type="button" className="btn w-full" onClick={onCancel}>
          Cancel
        </button>
      </div>
    </div>
  );
}
