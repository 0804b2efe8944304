/**
 * `RecoveredDraft`: unsaved text an earlier run kept in the journal (the window was killed, the
 * machine lost power) and the file does not hold. The author restores it into the editor
 * (unsaved), compares it with the file first, or discards it.
 */
import { useState } from 'react';
import { ModalFrame, buttonClass, primaryButtonClass, mutedText } from '../kit/dialogParts';
import { DiffView } from '../versions';

export interface RecoveredDraftProps {
  title: string;
  savedAtMs: number;
  /** The text kept in the journal, and the file's text now (null when the file is gone). */
  draft: string;
  disk: string | null;
  /** False when the document cannot be opened to restore into (the file is gone). */
  canRestore: boolean;
  busy: boolean;
  onRestore(): void;
  onDiscard(): void;
  /** Decide later: the draft stays in the journal. */
  onClose(): void;
}

export function recoveredText(savedAtMs: number): string {
  return `Unsaved changes from ${new Date(savedAtMs).toLocaleString()} were recovered`;
}

export function RecoveredDraft({ title, savedAtMs, draft, disk, canRestore, busy, onRestore, onDiscard, onClose }: RecoveredDraftProps) {
  const [comparing, setComparing] = useState(false);
  const footer = (
    <>
      <button type="button" className={`${buttonClass} mr-auto`} disabled={busy} onClick={() => setComparing((on) => !on)}>
        {comparing ? 'Hide comparison' : 'Compare'}
      </button>
      <button type="button" className={buttonClass} disabled={busy} title="Forget the recovered text" onClick={onDiscard}>
        Discard
      </button>
      {canRestore && (
        <button type="button" className={primaryButtonClass} disabled={busy} title="Put the recovered text in the editor, unsaved" onClick={onRestore}>
          Restore
        </button>
      )}
    </>
  );
  return (
    <ModalFrame title={`Recovered: ${title}`} closeTooltip="Decide later (the recovered text is kept)" onClose={onClose} footer={footer} width={comparing ? 'max-w-6xl' : 'max-w-xl'}>
      <p className="text-sm">{recoveredText(savedAtMs)}.</p>
      {comparing ? (
        <div className="h-[60vh] overflow-hidden rounded border border-line">
          <DiffView before={disk ?? ''} after={draft} beforeLabel="On disk" afterLabel="Recovered" />
        </div>
      ) : (
        <p className={mutedText}>Compare shows the file and the recovered text side by side.</p>
      )}
    </ModalFrame>
  );
}
