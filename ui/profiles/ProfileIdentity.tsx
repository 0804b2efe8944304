/**
 * The identity block of the open profile: name, role, status and tags. A summary's file keeps
 * none of them but a scene's title (a chapter summary takes its chapter's title), so for the
 * summary types the rest are shown read-only instead of being edited and dropped.
 */
import type { ProfileRecord } from './profileRecord';
import { isSummaryType } from './profileTypes';

interface ProfileIdentityProps {
  record: ProfileRecord;
  tagsText: string;
  onField(field: 'name' | 'role' | 'status', value: string): void;
  onTags(text: string): void;
}

export function ProfileIdentity({ record, tagsText, onField, onTags }: ProfileIdentityProps) {
  const summary = isSummaryType(record.type);
  const nameKept = !summary || record.type === 'scene_summary';
  return (
    <section aria-label="Identity" className="card grid grid-cols-2 gap-3 p-4">
      <label className="block">
        <span className="field-label">Name</span>
        <input className="field" data-pb-field="name" value={record.name} readOnly={!nameKept} title={nameKept ? undefined : "Rename the chapter to change its summary's title."} onChange={(e) => onField('name', e.target.value)} />
      </label>
      <label className="block">
        <span className="field-label">Role</span>
        <input className="field" placeholder={summary ? undefined : 'e.g. protagonist'} data-pb-field="role" value={record.role} readOnly={summary} onChange={(e) => onField('role', e.target.value)} />
      </label>
      <label className="block">
        <span className="field-label">Status</span>
        <select className="field" value={record.status} disabled={summary} onChange={(e) => onField('status', e.target.value)}>
          <option value="active">Active</option>
          <option value="archived">Archived</option>
        </select>
      </label>
      <label className="block">
        <span className="field-label">
          Tags <span className="font-normal text-muted">(comma-separated)</span>
        </span>
        <input className="field" placeholder={summary ? undefined : 'e.g. strategist, guarded, grief'} data-pb-field="tags" value={tagsText} readOnly={summary} onChange={(e) => onTags(e.target.value)} />
      </label>
    </section>
  );
}
