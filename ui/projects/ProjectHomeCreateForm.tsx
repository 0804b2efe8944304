import { BackButton, Field } from './ProjectHomeFields';
import type { ProjectHomeModel } from './useProjectHome';
import { findStoryType } from './storyTypes';

const contentModes = [
  { value: 'general', label: 'General' },
  { value: 'mature', label: 'Mature' },
  { value: 'explicit', label: 'Explicit' },
];

/** The create form of the project home: title, description and the optional series. */
export function ProjectHomeCreateForm({ home }: { home: ProjectHomeModel }) {
  const { form, updateForm, busy } = home;
  const type = findStoryType(form.storyType);
  const blocked = busy || !form.title.trim() || (form.makeSeries && !form.seriesName.trim());

  return (
    <div>
      <BackButton label="Back" onClick={home.backToMain} />
      <h2 className="font-display text-2xl text-ink">New {type?.label}</h2>
      <p className="mt-1 mb-5 text-sm text-muted">
        Will be created under{' '}
        {home.vaultRoot ? <span className="font-mono text-xs text-ink">{home.vaultRoot}</span> : 'your vault folder'}. You can
        change the vault location in Settings.
      </p>
      <div className="space-y-4">
        <Field
          id="new-title"
          label="Title" mark="required"
        >
          <input
            id="new-title"
            className="field text-entry"
            placeholder="e.g. The Ember Chronicles"
            autoFocus
            value={form.title}
            onChange={(event) => updateForm({ title: event.target.value })}
            onKeyDown={(event) => {
              // Enter creates, except while a series is being set up below.
              if (event.key === 'Enter') {
                event.preventDefault();
                if (!form.makeSeries && !blocked) home.create();
              }
            }}
          />
        </Field>
        <Field
          id="new-description"
          label="Description" mark="optional"
        >
          <textarea
            id="new-description"
            className="field text-entry resize-none"
            rows={3}
            placeholder="A short description of your story"
            value={form.description}
            onChange={(event) => updateForm({ description: event.target.value })}
          />
        </Field>
        <label className="flex cursor-pointer items-start gap-3 rounded-lg border border-line bg-surface px-3 py-2.5">
          <input
            type="checkbox"
            className="mt-1 accent-indigo-500"
            checked={form.makeSeries}
            onChange={(event) => updateForm({ makeSeries: event.target.checked })}
          />
          <span>
            <span className="block text-sm font-semibold text-ink">Make this a series</span>
            <span className="block text-xs text-muted">
              Creates a series folder around this book. You can add more books to it later from the Open Project flow.
            </span>
          </span>
        </label>
        {form.makeSeries && (
          <div className="space-y-4 rounded-lg border border-line bg-panel p-4">
            <Field
              id="series-name"
              label="Series Name" mark="required"
            >
              <input
                id="series-name"
                className="field text-entry"
                placeholder="e.g. The Ember Throne Saga"
                value={form.seriesName}
                onChange={(event) => updateForm({ seriesName: event.target.value })}
              />
            </Field>
            <div className="grid grid-cols-2 gap-3">
              <Field
                id="series-genre"
                label="Genre" mark="optional"
              >
                <input
                  id="series-genre"
                  className="field text-entry"
                  placeholder="e.g. epic fantasy"
                  value={form.genre}
                  onChange={(event) => updateForm({ genre: event.target.value })}
                />
              </Field>
              <Field
                id="series-tone"
                label="Tone" mark="optional"
              >
                <input
                  id="series-tone"
                  className="field text-entry"
                  placeholder="e.g. dark, atmospheric"
                  value={form.tone}
                  onChange={(event) => updateForm({ tone: event.target.value })}
                />
              </Field>
            </div>
            <Field id="series-content-mode" label="Content Mode">
              <select
                id="series-content-mode"
                className="field"
                value={form.contentMode}
                onChange={(event) => updateForm({ contentMode: event.target.value })}
              >
                {contentModes.map((mode) => (
                  <option key={mode.value} value={mode.value}>
                    {mode.label}
                  </option>
                ))}
              </select>
              <p className="mt-1 text-xs text-muted">Books in this series will inherit this content mode by default.</p>
            </Field>
          </div>
        )}
        <div className="flex gap-2 pt-1">
          <button type="button" className="btn btn-primary" disabled={blocked} onClick={home.create}>
            {busy ? 'Creating...' : 'Create'}
          </button>
          <button type="button" className="btn" onClick={home.backToMain}>
            Cancel
          </button>
        </div>
      </div>
    </div>
  );
}
