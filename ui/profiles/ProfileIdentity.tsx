/** The identity block of the open profile: name, role, status and tags. */
import type { ProfileRecord } from './profileRecord';

interface ProfileIdentityProps {
  record: ProfileRecord;
  tagsText: string;
  onField(field: 'name' | 'role' | 'status', value: string): void;
  onTags(text: string): void;
}

export function ProfileIdentity({ record, tagsText, onField, onTags }: ProfileIdentityProps) {
  return (
    <section aria-label="Identity" className="card grid grid-cols-2 gap-3 p-4">
      <label className="block">
        <span className="field-label">Name</span>
        <input className="field" data-pb-field="name" value={record.name} onChange={(e) => onField('name', e.target.value)} />
      </label>
      <label className="block">
        <span className="field-label">Role</span>
        <input className="field" placeholder="e.g. protagonist" data-pb-field="role" value={record.role} onChange={(e) => onField('role', e.target.value)} />
      </label>
      <label className="block">
        <span className="field-label">Status</span>
        <select className="field" value={record.status} onChange={(e) => onField('status', e.target.value)}>
          <option value="active">Active</option>
          <option value="archived">Archived</option>
        </select>
      </label>
      <label className="block">
        <span className="field-label">
          Tags <span className="font-normal text-muted">(comma-separated)</span>
        </span>
        <input className="field" placeholder="e.g. strategist, guarded, grief" data-pb-field="tags" value={tagsText} onChange={(e) => onTags(e.target.value)} />
      </label>
    </section>
  );
}
