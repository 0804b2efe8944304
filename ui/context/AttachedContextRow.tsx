/**
 * `AttachedContextRow`: "Context: " with the number of attached chips, the "+ Add" switch of the
 * picker (shown beneath while on), and one pill per chip, faded once sent in the conversation.
 */
import type { ReactNode } from 'react';
import { chipKey, type ContextChip } from '../api/records';
import { chipKind } from './chipKinds';
import { attachedCountText, chipRing, chipSizeText, chipTooltip } from './chipText';

interface AttachedContextRowProps {
  chips: readonly ContextChip[];
  established: ReadonlySet<string>;
  pickerOpen: boolean;
  onTogglePicker(): void;
  onRemove(key: string): void;
  /** The picker, drawn under the line while it is on. */
  picker?: ReactNode;
}

const rings = { none: '', amber: 'ring-2 ring-amber-400/80', red: 'ring-2 ring-red-500/90' } as const;

function ChipPill({ chip, established, onRemove }: { chip: ContextChip; established: boolean; onRemove(): void }) {
  const chars = chip.content.length;
  return (
    <span
      title={chipTooltip(chip, established)}
      data-chip={chipKey(chip)}
      className={`inline-flex max-w-full items-center gap-1 rounded-full border px-2 py-0.5 text-xs ${chipKind(chip.type).pill} ${
        rings[chipRing(chars)]
      } ${established ? 'opacity-40' : ''}`}
    >
      <span className="truncate">{chip.name}</span>
      <span className="shrink-0 text-[0.65rem] opacity-80">({chipSizeText(chars)})</span>
      <button type="button" aria-label={`Remove ${chip.name}`} onClick={onRemove} className="shrink-0 px-0.5 leading-none hover:text-ink">
        ×
      </button>
    </span>
  );
}

export function AttachedContextRow({ chips, established, pickerOpen, onTogglePicker, onRemove, picker }: AttachedContextRowProps) {
  return (
    <div className="space-y-2 border-b border-line px-4 py-2">
      <div className="flex items-center gap-2 text-xs">
        <span className="text-muted">
          Context: <span className="text-ink">{attachedCountText(chips.length)}</span>
        </span>
        <button
          type="button"
          title="Attach a profile as context"
          aria-pressed={pickerOpen}
          onClick={onTogglePicker}
          className={`ml-auto rounded border px-2 py-0.5 ${pickerOpen ? 'border-brand text-ink' : 'border-line text-muted hover:border-brand hover:text-ink'}`}
        >
          + Add
        </button>
      </div>
      {pickerOpen && picker}
      {chips.length > 0 && (
        <div className="flex flex-wrap gap-1.5" aria-label="Attached context">
          {chips.map((chip) => (
            <ChipPill key={chipKey(chip)} chip={chip} established={established.has(chipKey(chip))} onRemove={() => onRemove(chipKey(chip))} />
          ))}
        </div>
      )}
    </div>
  );
}
