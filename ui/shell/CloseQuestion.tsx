/**
 * `CloseQuestion`: closing the window or the project while documents have unsaved changes asks
 * first: Save, Don't Save or Cancel.
 */
import { ModalFrame, buttonClass, primaryButtonClass } from '../kit/dialogParts';

export type CloseChoice = 'save' | 'discard' | 'cancel';

export interface CloseQuestionProps {
  /** The titles of the documents with unsaved changes. */
  titles: string[];
  busy: boolean;
  error: string | null;
  onChoice(choice: CloseChoice): void;
}

export function closeQuestionText(titles: string[]): string {
  if (titles.length === 1) return `Do you want to save the changes to "${titles[0]}"?`;
  return `Do you want to save the changes to ${titles.length} documents (${titles.map((t) => `"${t}"`).join(', ')})?`;
}

export function CloseQuestion({ titles, busy, error, onChoice }: CloseQuestionProps) {
  const footer = (
    <>
      <button type="button" className={`${buttonClass} mr-auto`} disabled={busy} onClick={() => onChoice('discard')}>
        Don't Save
      </button>
      <button type="button" className={buttonClass} disabled={busy} onClick={() => onChoice('cancel')}>
        Cancel
      </button>
      <button type="button" className={primaryButtonClass} disabled={busy} onClick={() => onChoice('save')}>
        {busy ? 'Saving...' : 'Save'}
      </button>
    </>
  );
  return (
    <ModalFrame title="Unsaved changes" closeTooltip="Cancel" onClose={() => !busy && onChoice('cancel')} footer={footer} width="max-w-lg">
      <p className="text-sm">{closeQuestionText(titles)}</p>
      <p className="text-xs text-[var(--color-text-muted)]">Your changes will be lost if you don't save them.</p>
      {error && (
        <p role="alert" className="text-sm text-[var(--color-danger,#f87171)]">
          {error}
        </p>
      )}
    </ModalFrame>
  );
}
