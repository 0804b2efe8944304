import type { ReactNode } from 'react';

interface NavEntryProps {
  label: string;
  hint?: string;
  active?: boolean;
  icon?: ReactNode;
  onClick(): void;
}

/** A one-line navigator button, highlighted while active. */
export function NavEntry({ label, hint, active = false, icon, onClick }: NavEntryProps) {
  return (
    <button
      type="button"
      title={hint}
      aria-current={active ? 'page' : undefined}
      onClick={onClick}
      className={`flex w-full items-center gap-2 rounded-md px-3 py-1.5 text-left text-sm transition ${
        active ? 'bg-indigo-500/15 text-ink' : 'text-muted hover:bg-surface hover:text-ink'
      }`}
    >
      {icon && <span className={active ? 'text-indigo-400' : 'text-dim'}>{icon}</span>}
      <span className="truncate">{label}</span>
    </button>
  );
}
