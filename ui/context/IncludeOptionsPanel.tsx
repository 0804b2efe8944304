/** `IncludeOptionsPanel`: which slices of a profile a chip carries, with the running token estimate. */
import type { IncludeOptions } from '../api/records';
import { estimateWarning } from './chipText';

interface IncludeOptionsPanelProps {
  include: IncludeOptions;
  onChange(include: IncludeOptions): void;
  tokens: number;
  hasTraits: boolean;
  hasSummary: boolean;
  onShowHelp(): void;
  onCancel(): void;
  onAttach(): void;
}

interface OptionRow {
  flag: keyof IncludeOptions;
  label: string;
  /** The hint and disabled state, when the profile cannot offer this slice. */
  unavailable: string | null;
}

export function IncludeOptionsPanel({ include, onChange, tokens, hasTraits, hasSummary, onShowHelp, onCancel, onAttach }: IncludeOptionsPanelProps) {
  const rows: OptionRow[] = [
    { flag: 'summary', label: 'AI Summary', unavailable: hasSummary ? null : '(no summary yet)' },
    { flag: 'traits', label: 'Traits', unavailable: hasTraits ? null : '(no trait sections)' },
    { flag: 'overview', label: 'Overview', unavailable: null },
    { flag: 'details', label: 'Details', unavailable: null },
  ];
  const warning = estimateWarning(tokens);
  const anySet = include.summary || include.traits || include.overview || include.details;
  return (
    <div className="space-y-3 text-sm">
      <div className="flex items-center gap-2">
        <span className="font-medium">What to include</span>
        <button
          type="button"
          title="Detailed explanation of each option and combinations"
          aria-label="Detailed explanation of each option and combinations"
          onClick={onShowHelp}
          className="flex h-5 w-5 items-center justify-center rounded-full border border-line text-xs text-muted hover:border-brand hover:text-ink"
        >
          ?
        </button>
      </div>
      <div className="grid grid-cols-2 gap-x-4 gap-y-1.5">
        {rows.map(({ flag, label, unavailable }) => (
          <label key={flag} className={`flex items-center gap-2 ${unavailable ? 'text-dim' : ''}`}>
            <input
              type="checkbox"
              aria-label={label}
              checked={include[flag] && !unavailable}
              disabled={unavailable !== null}
              onChange={() => onChange({ ...include, [flag]: !include[flag] })}
            />
            <span>{label}</span>
            {unavailable && <span className="text-xs">{unavailable}</span>}
          </label>
        ))}
      </div>
      <p className="text-xs text-muted" data-testid="token-estimate">
        Estimated cost: ~{tokens.toLocaleString()} tokens
        {warning && <span className={warning.tone === 'red' ? 'text-danger' : 'text-warn'}>{warning.text}</span>}
      </p>
      <div className="flex justify-end gap-2">
        <button type="button" className="btn" onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className="btn btn-primary" disabled={!anySet} onClick={onAttach}>
          Attach
        </button>
      </div>
    </div>
  );
}
