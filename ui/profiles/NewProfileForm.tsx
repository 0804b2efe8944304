/** The new-profile form under the editor's header. */
import type { NewProfileForm as FormState } from './profileEditorState';
import { singularName } from './profileTypes';

interface NewProfileFormProps {
  type: string;
  form: FormState;
  onChange(change: Partial<Pick<FormState, 'name' | 'role'>>): void;
  onCreate(): void;
  onCancel(): void;
}

export function NewProfileForm({ type, form, onChange, onCreate, onCancel }: NewProfileFormProps) {
  const character = type === 'character';
  const onKey = (event: React.KeyboardEvent) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      onCreate();
    }
  };
  return (
    <section aria-label="New profile" className="border-b border-line bg-panel px-6 py-4">
      <h2 className="mb-3 font-semibold text-ink">New {singularName(type)}</h2>
      <div className="flex flex-wrap items-end gap-3">
        <label className="block min-w-64 flex-1">
          <span className="field-label">Name *</span>
          <input
            className="field"
            autoFocus
            placeholder={character ? 'e.g. Elara Voss' : 'e.g. Northwatch Harbor'}
            value={form.name}
            onChange={(e) => onChange({ name: e.target.value })}
            onKeyDown={onKey}
          />
        </label>
        {character && (
          <label className="block min-w-64 flex-1">
            <span className="field-label">Role (optional)</span>
            <input
              className="field"
              placeholder="e.g. protagonist, mentor, antagonist"
              value={form.role}
              onChange={(e) => onChange({ role: e.target.value })}
              onKeyDown={onKey}
            />
          </label>
        )}
        <button type="button" className="btn btn-primary" disabled={!form.name.trim() || form.creating} onClick={onCreate}>
          {form.creating ? 'Creating...' : 'Create'}
        </button>
        <button type="button" className="btn" onClick={onCancel}>
          Cancel
        </button>
      </div>
    </section>
  );
}
