/** One issue in the popover: severity, subcategory, explanation, the replacement as a word difference, and its actions. */
import type { AdvisorIssue } from '../editor';
import { subcategoryLabel } from './advisorPasses';
import { wordDiff } from './wordDiff';

export const revisionModifiers = [
  { key: 'default', label: 'Default', tooltip: "Restore the AI's original suggestion" },
  { key: 'rewrite', label: 'Rewrite', tooltip: 'Same meaning, fresh phrasing' },
  { key: 'expand', label: 'Expand', tooltip: 'Add detail or interiority' },
  { key: 'shorten', label: 'Shorten', tooltip: 'Trim filler, keep the load-bearing detail' },
  { key: 'describe', label: 'Describe', tooltip: 'Replace vague language with specifics' },
  { key: 'rephrase', label: 'Rephrase', tooltip: 'Same length, different rhythm' },
  { key: 'add sensory detail', label: 'Add Sensory Detail', tooltip: 'Sight, sound, smell, touch, or taste' },
  { key: 'change tone', label: 'Change Tone', tooltip: 'Shift atmosphere or mood' },
] as const;

/** An issue as the popover holds it. */
export interface PopoverEntry {
  issue: AdvisorIssue;
  /** The issue's first suggestion, or empty. */
  first: string;
  current: string;
  /** The passage `current` was written for: Accept applies only while the mark holds exactly this. */
  basis: string;
  /** The modifier whose revision is awaited, or null. */
  requesting: string | null;
  error: string | null;
}

function severityClasses(severity: string): string {
  if (severity === 'praise') return 'bg-emerald-500/20 text-emerald-400';
  if (severity === 'suggestion') return 'bg-indigo-500/20 text-indigo-300';
  return 'bg-rose-500/20 text-rose-400';
}

const smallButton =
  'rounded border border-line px-2 py-0.5 text-[11px] text-ink hover:bg-surface disabled:cursor-default disabled:opacity-50';

interface IssueEntryProps {
  entry: PopoverEntry;
  /** The text under the mark now. */
  underMark: string;
  onAccept(): void;
  onIgnore(): void;
  onRevise(modifier: string): void;
}

export function IssueEntry({ entry, underMark, onAccept, onIgnore, onRevise }: IssueEntryProps) {
  const { issue, current, requesting, error } = entry;
  const waiting = requesting !== null;
  const changed = underMark !== entry.basis;
  const praise = issue.severity === 'praise';
  return (
    <section className="border-t border-line px-3 py-2.5 first-of-type:border-t-0" aria-label={subcategoryLabel(issue.category)}>
      <div className="mb-1 flex items-center gap-2">
        <span className={`rounded px-1.5 py-0.5 text-[10px] font-bold tracking-wide ${severityClasses(issue.severity)}`}>
          {issue.severity.toUpperCase()}
        </span>
        <span className="text-xs font-medium text-muted">{subcategoryLabel(issue.category)}</span>
      </div>
      <p className="mb-2 text-sm text-ink">{issue.explanation}</p>
      {current && changed && (
        <p className="mb-2 text-xs text-danger" role="note">
          This passage has changed since the suggestion was written. Below is the suggestion against the text as it is now; choose a revision to get one for it.
        </p>
      )}
      {current && (
        <>
          <blockquote className="mb-2 whitespace-pre-wrap border-l-2 border-line pl-2 text-sm italic text-ink" aria-label="Suggested change">
            {wordDiff(underMark, current).map((run, index) =>
              run.kind === 'kept' ? (
                <span key={index}>{run.text}</span>
              ) : run.kind === 'added' ? (
                <ins key={index} title="Added" className="rounded-sm bg-emerald-500/25 no-underline">
                  {run.text}
                </ins>
              ) : (
                <del key={index} title="Removed" className="text-rose-400 line-through">
                  {run.text}
                </del>
              ),
            )}
          </blockquote>
          <div className="mb-1 text-[11px] text-muted">Try a different angle</div>
          <div className="mb-2 flex flex-wrap gap-1">
            {revisionModifiers.map((modifier) => (
              <button
                key={modifier.key}
                type="button"
                className={smallButton}
                title={modifier.tooltip}
                disabled={waiting || (modifier.key === 'default' && current === entry.first)}
                onClick={() => onRevise(modifier.key)}
              >
                {requesting === modifier.key ? '...' : modifier.label}
              </button>
            ))}
          </div>
        </>
      )}
      {error && <p className="mb-2 text-xs text-danger">{error}</p>}
      <div className="flex justify-end gap-2">
        <button type="button" className="rounded border border-line px-3 py-1 text-xs text-ink hover:bg-surface disabled:opacity-50" disabled={waiting} onClick={onIgnore}>
          {praise ? 'Dismiss' : 'Ignore'}
        </button>
        {current && (
          <button
            type="button"
            className="rounded bg-brand px-3 py-1 text-xs font-medium text-white hover:brightness-110 disabled:opacity-50"
            disabled={waiting || changed}
            title={changed ? 'The passage has changed since this suggestion was written' : undefined}
            onClick={onAccept}
          >
            Accept
          </button>
        )}
      </div>
    </section>
  );
}
