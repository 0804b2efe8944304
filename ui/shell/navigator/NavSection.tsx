import type { ReactNode } from 'react';

/** A group of navigator entries under a small upper-case label. */
export function NavSection({ label, children }: { label: string; children: ReactNode }) {
  return (
    <section className="mt-5" aria-label={label}>
      <h2 className="section-label mb-1.5 px-3">{label}</h2>
      <div className="space-y-0.5">{children}</div>
    </section>
  );
}
