/** The full-summary panel at the foot of a profile, with the relationship profiles a character's summary folded in. */
import { AutoGrowTextArea } from './AutoGrowTextArea';

const titles: Record<string, string> = { chapter_summary: 'Chapter Summary', scene_summary: 'Scene Summary' };

function hintFor(type: string): string {
  if (type === 'chapter_summary' || type === 'scene_summary') return 'Used as AI context when attached as a context chip in the editor.';
  if (type === 'character')
    return "Attached as a context chip in the editor. Click Generate to refine -- this character's Relationships Overview and any standalone relationship profiles that mention them are folded in automatically.";
  return 'Attached as a context chip in the editor. Generate after filling in the sections above.';
}

function placeholderFor(type: string): string {
  if (type === 'chapter_summary') return 'Write a concise summary of this chapter for use as AI context...';
  if (type === 'scene_summary') return 'Write a concise summary of this scene for use as AI context...';
  return 'Click Generate to create a full AI profile summary, or write one manually.';
}

interface FullSummaryPanelProps {
  type: string;
  value: string;
  generating: boolean;
  folded: string[];
  onChange(value: string): void;
  onGenerate(): void;
}

export function FullSummaryPanel({ type, value, generating, folded, onChange, onGenerate }: FullSummaryPanelProps) {
  const title = titles[type] ?? 'Full AI Summary';
  return (
    <section aria-label={title} className="card border-brand/40 p-4">
      <div className="mb-1 flex items-center justify-between gap-3">
        <h2 className="font-display text-lg text-ink">{title}</h2>
        <button
          type="button"
          className="btn px-3 py-1 text-xs"
          title="Generate this summary using AI based on the profile content above"
          disabled={generating}
          onClick={onGenerate}
        >
          {generating ? 'Generating...' : 'Generate'}
        </button>
      </div>
      <p className="mb-2 text-xs text-muted">{hintFor(type)}</p>
      <AutoGrowTextArea value={value} onChange={onChange} minRows={4} placeholder={placeholderFor(type)} dataField="full_ai_summary" label={title} />
      {type === 'character' && folded.length > 0 && (
        <p className="mt-2 flex flex-wrap items-center gap-1.5 text-xs text-muted">
          <span>
            Folded in {folded.length} relationship profile{folded.length === 1 ? '' : 's'}:
          </span>
          {folded.map((name) => (
            <span key={name} className="rounded-full border border-violet-500/40 bg-violet-500/10 px-2 py-0.5 text-ink">
              {name}
            </span>
          ))}
        </p>
      )}
    </section>
  );
}
