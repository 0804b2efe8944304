/** The header of the profile editor's centre column: the profile's name and type, its saved state and "Save". */
import type { ProfileRecord } from './profileRecord';
import { pluralName } from './profileTypes';

export function ProfileHeader({ record, unsaved, onSave }: { record: ProfileRecord | null; unsaved: boolean; onSave(): void }) {
  return (
    <header className="flex items-center gap-3 border-b border-line px-6 py-3">
      <h1 className="truncate font-display text-xl text-ink">{record ? record.name : 'Profile Builder'}</h1>
      {record && <span className="rounded-full border border-line px-2 py-0.5 text-xs text-muted">{pluralName(record.type)}</span>}
      {record && (
        <div className="ml-auto flex items-center gap-3">
          {unsaved ? (
            <span className="flex items-center gap-1.5 text-xs text-warn">
              <span className="h-2 w-2 rounded-full bg-amber-400" /> Unsaved
            </span>
          ) : (
            <span className="flex items-center gap-1.5 text-xs text-ok">
              <span className="h-2 w-2 rounded-full bg-emerald-400" /> Saved
            </span>
          )}
          <button type="button" className="btn btn-primary" title="Save profile to disk (Ctrl+S)" disabled={!unsaved} onClick={onSave}>
            Save
          </button>
        </div>
      )}
    </header>
  );
}
