/** Small building blocks of the settings-style dialogs (global settings, project settings). */
import { useRef, type ReactNode } from 'react';
import { Check, X } from 'lucide-react';
import { useModalFocus } from './useModalFocus';

// The shared component classes of styles.css (.field, .btn).
export const inputClass = 'field';

export const buttonClass = 'btn';

export const primaryButtonClass = 'btn btn-primary';

export const mutedText = 'text-xs text-[var(--color-text-muted)]';

export function chipClass(active: boolean): string {
  return `rounded-full border px-2.5 py-0.5 text-xs ${
    active
      ? 'border-[var(--color-accent)] bg-[var(--color-accent)] text-white'
      : 'border-[var(--color-border)] text-[var(--color-text-muted)] hover:border-[var(--color-accent)]'
  }`;
}

interface ModalFrameProps {
  title: string;
  closeTooltip: string;
  onClose: () => void;
  /** The bottom bar; left out when absent. */
  footer?: ReactNode;
  children: ReactNode;
  width?: string;
}

/**
 * A centred dialog over a darkened window; a click on the dark area, the close button or Escape
 * closes it. Focus stays inside while it is open and returns to where it was on close.
 */
export function ModalFrame({ title, closeTooltip, onClose, footer, children, width = 'max-w-3xl' }: ModalFrameProps) {
  const dialog = useRef<HTMLDivElement>(null);
  useModalFocus(dialog, onClose);
  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={dialog}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        className={`flex max-h-[90vh] w-full ${width} flex-col rounded-lg border border-[var(--color-border)] bg-[var(--color-bg-panel)] text-[var(--color-text-primary)] shadow-2xl`}
      >
        <header className="flex items-center justify-between border-b border-[var(--color-border)] px-5 py-3">
          <h2 className="text-lg font-semibold">{title}</h2>
          <button
            type="button"
            title={closeTooltip}
            aria-label={closeTooltip}
            onClick={onClose}
            className="rounded p-1 text-[var(--color-text-muted)] hover:text-[var(--color-text-primary)]"
          >
            <X size={18} />
          </button>
        </header>
        <div className="min-h-0 flex-1 space-y-6 overflow-y-auto px-5 py-4">{children}</div>
        {footer && <footer className="flex items-center justify-end gap-3 border-t border-[var(--color-border)] px-5 py-3">{footer}</footer>}
      </div>
    </div>
  );
}

/** The left side of a dialog footer: the last error, else "Settings saved." after a save; then `children`. */
export function SaveOutcome({
  error,
  saved,
  checkMark = false,
  children,
}: {
  error: string | null;
  saved: boolean;
  checkMark?: boolean;
  children?: ReactNode;
}) {
  return (
    <div className="mr-auto min-w-0 text-sm">
      {error ? (
        <span role="alert" className="text-red-400">
          {error}
        </span>
      ) : saved ? (
        <span role="status" className="inline-flex items-center gap-1 text-green-500">
          {checkMark && <Check size={14} aria-hidden />}
          Settings saved.
        </span>
      ) : null}
      {children}
    </div>
  );
}

export function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="space-y-3" aria-label={title}>
      <h3 className="border-b border-[var(--color-border)] pb-1 text-sm font-semibold uppercase tracking-wide text-[var(--color-accent)]">
        {title}
      </h3>
      {children}
    </section>
  );
}

export function FieldLabel({ children, htmlFor }: { children: ReactNode; htmlFor?: string }) {
  return (
    <label htmlFor={htmlFor} className="block text-sm font-medium">
      {children}
    </label>
  );
}

/** A labelled control, with an optional note between the label and the control. */
export function Field({ id, label, note, children }: { id: string; label: string; note?: string; children: ReactNode }) {
  return (
    <div className="space-y-1">
      <FieldLabel htmlFor={id}>{label}</FieldLabel>
      {note && <p className={mutedText}>{note}</p>}
      {children}
    </div>
  );
}

interface RadioChoiceProps {
  name: string;
  value: string;
  checked: boolean;
  label: string;
  description: string;
  onChange: (value: string) => void;
}

export function RadioChoice({ name, value, checked, label, description, onChange }: RadioChoiceProps) {
  return (
    <label className="flex cursor-pointer items-start gap-2 rounded p-1.5 hover:bg-[var(--color-bg-surface)]">
      <input type="radio" name={name} value={value} checked={checked} onChange={() => onChange(value)} className="mt-1" />
      <span>
        <span className="block text-sm">{label}</span>
        <span className={mutedText}>{description}</span>
      </span>
    </label>
  );
}
