/** Small form pieces shared by the create form and the add-book form. */
import type { ReactNode } from 'react';

function Required() {
  return (
    <span className="ml-0.5 text-rose-400" aria-hidden="true">
      *
    </span>
  );
}

function Optional() {
  return <span className="ml-1 font-normal text-muted">(optional)</span>;
}

export function BackButton({ label, onClick }: { label: string; onClick(): void }) {
  return (
    <button type="button" className="btn btn-ghost -ml-2 mb-3 px-2" onClick={onClick}>
      ← {label}
    </button>
  );
}

/** A labelled control; `mark` adds the required star or the "(optional)" note to the label. */
export function Field({
  id,
  label,
  mark,
  children,
}: {
  id: string;
  label: string;
  mark?: 'required' | 'optional';
  children: ReactNode;
}) {
  return (
    <div>
      <label htmlFor={id} className="field-label">
        {label}
        {mark === 'required' && <Required />}
        {mark === 'optional' && <Optional />}
      </label>
      {children}
    </div>
  );
}
