/**
 * Beside the Context pass: with no profile attached, "Attach Profiles" and the "i" note that says
 * why Context needs them; otherwise the number of attached profiles.
 */
import { profileButtonText } from './advisorText';

interface ContextProfilesProps {
  profileChipCount: number;
  busy: boolean;
  noteOpen: boolean;
  onToggleNote(): void;
  /** Opens the profile picker; without one the buttons cannot do anything. */
  onOpenProfilePicker?: () => void;
}

const button =
  'h-7 rounded border border-teal-500/50 px-2 text-xs text-teal-400 hover:bg-teal-500/15 disabled:cursor-default disabled:opacity-50';

export function ContextProfiles({ profileChipCount, busy, noteOpen, onToggleNote, onOpenProfilePicker }: ContextProfilesProps) {
  const disabled = busy || !onOpenProfilePicker;
  if (profileChipCount > 0) {
    return (
      <button type="button" className={button} title="Add or refresh attached profiles" disabled={disabled} onClick={onOpenProfilePicker}>
        {profileButtonText(profileChipCount)}
      </button>
    );
  }
  return (
    <div className="relative flex items-center gap-1">
      <button
        type="button"
        className={button}
        title="Attach character, relationship, location, or lore profiles for Context to use"
        disabled={disabled}
        onClick={onOpenProfilePicker}
      >
        Attach Profiles
      </button>
      <button
        type="button"
        className="flex h-5 w-5 items-center justify-center rounded-full border border-teal-500/60 text-[11px] font-semibold italic text-teal-400 hover:bg-teal-500/15"
        title="Why does Context need profiles?"
        aria-label="Context help"
        aria-expanded={noteOpen}
        onClick={onToggleNote}
      >
        i
      </button>
      {noteOpen && (
        <div role="note" className="absolute left-0 top-full z-30 mt-1 w-80 rounded-md border border-teal-500/40 bg-panel p-3 text-xs shadow-xl">
          <div className="mb-1 font-semibold text-teal-400">Context needs profiles</div>
          <p className="mb-2 text-ink">
            Context checks the chapter against your attached character, relationship, location, and lore profiles. Without profiles
            there is nothing to compare and very few issues will surface.
          </p>
          <p className="text-muted">
            Click <strong className="text-ink">Attach Profiles</strong> to get started.
          </p>
        </div>
      )}
    </div>
  );
}
