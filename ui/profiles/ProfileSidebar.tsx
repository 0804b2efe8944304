/** The profile editor's left column: the way back, the type list and the profiles of the current type. */
import { ArrowLeft, Download, Plus, Trash2 } from 'lucide-react';
import type { ProfileListEntry } from './profileRecord';
import { pluralName, profileTypes } from './profileTypes';

interface ProfileSidebarProps {
  type: string;
  list: ProfileListEntry[];
  listLoading: boolean;
  openFilename: string | null;
  onBack(): void;
  onType(type: string): void;
  onImport(): void;
  onNew(): void;
  onOpen(entry: ProfileListEntry): void;
  onDelete(entry: ProfileListEntry): void;
}

export function ProfileSidebar(props: ProfileSidebarProps) {
  const { type, list } = props;
  const plural = pluralName(type);
  return (
    <nav aria-label="Profiles" className="flex h-full w-64 shrink-0 flex-col border-r border-line bg-panel">
      <div className="border-b border-line p-3">
        <button type="button" className="btn btn-ghost w-full justify-start" title="Return to the writing editor" onClick={props.onBack}>
          <ArrowLeft size={15} /> Back to Writing
        </button>
      </div>
      <div className="border-b border-line p-3">
        <h2 className="section-label mb-2 px-1">Profile Type</h2>
        <div className="space-y-0.5">
          {profileTypes
            .filter((t) => t.offered)
            .map((t) => (
              <button
                key={t.key}
                type="button"
                aria-pressed={t.key === type}
                onClick={() => props.onType(t.key)}
                className={`w-full rounded-md px-3 py-1.5 text-left text-sm ${t.key === type ? 'bg-brand/20 text-ink' : 'text-muted hover:bg-surface hover:text-ink'}`}
              >
                {t.plural}
              </button>
            ))}
        </div>
      </div>
      <div className="flex items-center justify-between px-4 pt-3 pb-1">
        <h2 className="text-sm font-semibold text-ink">{plural}</h2>
        <div className="flex gap-1">
          {type === 'character' && (
            <button type="button" className="btn px-2 py-0.5 text-xs" title="Import a character profile from another project" onClick={props.onImport}>
              <Download size={12} /> Import
            </button>
          )}
          <button type="button" className="btn px-2 py-0.5 text-xs" title={`Create a new ${type} profile`} onClick={props.onNew}>
            <Plus size={12} /> New
          </button>
        </div>
      </div>
      <ul className="min-h-0 flex-1 overflow-y-auto px-2 pb-3" aria-label={`${plural} list`}>
        {props.listLoading ? (
          <li className="px-2 py-1.5 text-sm text-muted">Loading...</li>
        ) : list.length === 0 ? (
          <li className="px-2 py-1.5 text-sm text-muted">No {plural.toLowerCase()} yet. Click New to create one.</li>
        ) : (
          list.map((entry) => (
            <li key={entry.filename} className="group relative">
              <button
                type="button"
                title={entry.error ?? (entry.role ? `${entry.role} -- ${entry.filename}` : entry.filename)}
                onClick={() => props.onOpen(entry)}
                className={`w-full rounded-md py-1.5 pr-8 pl-2 text-left ${entry.filename === props.openFilename ? 'bg-brand/20' : 'hover:bg-surface'}`}
              >
                <span className="block truncate text-sm text-ink">{entry.name}</span>
                {entry.error ? (
                  <span className="block truncate text-xs text-danger">{entry.error}</span>
                ) : (
                  entry.role && <span className="block truncate text-xs text-muted">{entry.role}</span>
                )}
              </button>
              <button
                type="button"
                title={`Delete ${entry.name}`}
                aria-label={`Delete ${entry.name}`}
                onClick={() => props.onDelete(entry)}
                className="absolute top-1.5 right-1 rounded p-1 text-muted opacity-0 group-hover:opacity-100 hover:text-danger focus:opacity-100"
              >
                <Trash2 size={13} />
              </button>
            </li>
          ))
        )}
      </ul>
    </nav>
  );
}
