/** Small form pieces shared by the create form and the add-book form. */
import type { ReactNode } from 'react';

export function Required() {
  return (
    <span className="ml-0.5 text-rose-400" aria-hidden="true">
      *
    </span>
  );
}

export function Optional() {
  return <span className="ml-1 font-normal text-muted">(optional)</span>;
}

export function BackButton({ label, onClick }: { label: string; onClick(): void }) {
  return (
    <button type="button" className="btn btn-ghost -ml-2 mb-3 px-2" onClick={onClick}>
      ← {label}
    </button>
  );
}

export function Field({ id, label, children }: { id: string; label: ReactNode; children: ReactNode }) {
  return (
    <div>
      <label htmlFor={id} className="field-label">
        {label}
      </label>
      {children}
    </div>
  );
}
