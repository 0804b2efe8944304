/** The series browser and the add-book form of the project home. */
import { BookMarked } from 'lucide-react';
import { BackButton, Field } from './ProjectHomeFields';
import { StoryTypeGrid } from './StoryTypeGrid';
import { findStoryType } from './storyTypes';
import type { ProjectHomeModel } from './useProjectHome';

export function ProjectHomeSeriesBrowser({ home }: { home: ProjectHomeModel }) {
  const { series, busy } = home;
  if (!series) return null;
  return (
    <div>
      <BackButton label="Back" onClick={home.backToMain} />
      <h2 className="font-display text-2xl text-ink">{series.title}</h2>
      <p className="mt-1 mb-5 font-mono text-xs break-all text-muted">{series.path}</p>
      <h3 className="section-label mb-2">Books in this series</h3>
      {series.books.length === 0 ? (
        <p className="mb-4 text-sm text-muted">No books yet. Create the first book below.</p>
      ) : (
        <ul className="mb-4 space-y-2">
          {series.books.map((book) => (
            <li key={book.project_id || book.root_path}>
              <button
                type="button"
                disabled={busy}
                onClick={() => home.openSeriesBook(book)}
                className="flex w-full items-center gap-3 rounded-lg border border-line bg-surface px-4 py-3 text-left transition hover:border-brand disabled:opacity-50"
              >
                <BookMarked size={18} className="shrink-0 text-indigo-400" />
                <span className="min-w-0">
                  <span className="block truncate text-sm font-semibold text-ink">{book.title}</span>
                  <span className="block truncate font-mono text-xs text-muted">{book.folder_name}</span>
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
      <button type="button" className="btn" disabled={busy} onClick={home.startAddBook}>
        + Add a new book to this series
      </button>
    </div>
  );
}

export function ProjectHomeAddBookForm({ home }: { home: ProjectHomeModel }) {
  const { form, updateForm, busy, series } = home;
  const type = findStoryType(form.storyType);
  const blocked = busy || !form.title.trim();
  return (
    <div>
      <BackButton label="Back to series" onClick={home.backToSeries} />
      <h2 className="font-display mb-4 text-2xl text-ink">New Book in {series?.title}</h2>
      {!type ? (
        <>
          <p className="mb-4 text-sm text-muted">Pick the kind of book you're starting.</p>
          <StoryTypeGrid disabled={busy} onChoose={(storyType) => updateForm({ storyType })} />
        </>
      ) : (
        <div className="space-y-4">
          <p className="text-sm text-muted">
            Type: <span className="font-semibold text-ink">{type.label}</span>{' '}
            <button type="button" className="text-indigo-400 underline hover:text-indigo-300" onClick={() => updateForm({ storyType: null })}>
              change
            </button>
          </p>
          <Field
            id="book-title"
            label="Title" mark="required"
          >
            <input
              id="book-title"
              className="field text-entry"
              placeholder="e.g. The Ashen Crown"
              autoFocus
              value={form.title}
              onChange={(event) => updateForm({ title: event.target.value })}
              onKeyDown={(event) => {
                if (event.key === 'Enter') {
                  event.preventDefault();
                  if (!blocked) home.addBook();
                }
              }}
            />
          </Field>
          <Field
            id="book-description"
            label="Description" mark="optional"
          >
            <textarea
              id="book-description"
              className="field text-entry resize-none"
              rows={3}
              placeholder="A short description of this book"
              value={form.description}
              onChange={(event) => updateForm({ description: event.target.value })}
            />
          </Field>
          <div className="flex gap-2 pt-1">
            <button type="button" className="btn btn-primary" disabled={blocked} onClick={home.addBook}>
              {busy ? 'Creating...' : 'Create Book'}
            </button>
            <button type="button" className="btn" onClick={home.backToSeries}>
              Cancel
            </button>
          </div>
        </div>
      )}
    </div>
  );
}
