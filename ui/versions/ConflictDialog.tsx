/**
 * `ConflictDialog`: the open document changed on disk while the author had edits of their own (or
 * a save found the file changed). The author's text stays in the editor, unsaved, until they
 * choose: take the file from disk, save their own text over it, or compare the two first.
 */
import { useState } from 'react';
import { ModalFrame, mutedText, primaryButtonClass, buttonClass } from '../kit/dialogParts';
import { DiffView } from './DiffView';

export interface ConflictDialogProps {
  /** The document's title. */
  title: string;
  /** The file's text on disk now; null when the file is no longer there. */
  disk: string | null;
  /** The author's text in the editor. */
  mine: string;
  /** True when a save was refused (rather than a change noticed while editing). */
  fromSave: boolean;
  /** What changed the file when the app did it itself ("Global Replace"); else another program. */
  changedBy?: string;
  busy: boolean;
  onReload(): void;
  onKeepMine(): void;
  /** Decide later: the author's text stays, unsaved. */
  onClose(): void;
}

export function conflictText(title: string, disk: string | null, fromSave: boolean, changedBy = 'another program'): string {
  const what = disk === null ? `"${title}" was deleted or moved on disk by ${changedBy}.` : `"${title}" was changed on disk by ${changedBy}.`;
  return `${what} ${fromSave ? 'Your text was not saved.' : 'Your unsaved edits are still here.'}`;
}

export function ConflictDialog({ title, disk, mine, fromSave, changedBy, busy, onReload, onKeepMine, onClose }: ConflictDialogProps) {
  const [comparing, setComparing] = useState(false);
  const footer = (
    <>
      {disk !== null && (
        <button type="button" className={`${buttonClass} mr-auto`} disabled={busy} onClick={() => setComparing((on) => !on)}>
          {comparing ? 'Hide comparison' : 'Compare'}
        </button>
      )}
      {disk !== null && (
        <button type="button" className={buttonClass} disabled={busy} title="Drop your edits and show the file as it is on disk" onClick={onReload}>
          Reload from disk
        </button>
      )}
      <button type="button" className={primaryButtonClass} disabled={busy} title="Save your text over the file on disk" onClick={onKeepMine}>
        {busy ? 'Saving...' : 'Keep mine'}
      </button>
    </>
  );
  return (
    <ModalFrame title="Changed on disk" closeTooltip="Decide later (your text stays unsaved)" onClose={onClose} footer={footer} width={comparing ? 'max-w-6xl' : 'max-w-xl'}>
      <p className="text-sm">{conflictText(title, disk, fromSave, changedBy)}</p>
      {comparing && disk !== null ? (
        <div className="h-[60vh] overflow-hidden rounded border border-line">
          <DiffView before={disk} after={mine} beforeLabel="On disk" afterLabel="Your text" />
        </div>
      ) : (
        <p className={mutedText}>Compare shows both texts side by side before you choose.</p>
      )}
    </ModalFrame>
  );
}
