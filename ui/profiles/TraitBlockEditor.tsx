/**
 * `TraitBlockEditor`: one trait of a character profile: its importance with help, its name and
 * description, the length meter, and the trim and usage-preview tools.
 */
import { CircleHelp, Scissors, Sparkles, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { ImportanceHelpPopover } from './ImportanceHelpPopover';
import { LengthMeter } from './LengthMeter';
import type { TraitBlock } from './profileRecord';
import { countWords, needsTrim, rateDescriptionLength } from './profileText';
import { importanceLevels, levelLabel } from './profileTypes';
import { PreviewPanel, TrimPanel } from './TraitToolPanels';
import { PREVIEW_FAILED, TRIM_FAILED, type TrimResult } from './traitTools';

export interface TraitBlockEditorProps {
  block: TraitBlock;
  sectionKey: string;
  sectionHeading: string;
  onUpdate(change: Partial<Pick<TraitBlock, 'trait' | 'description' | 'importance'>>): void;
  onRemove(): void;
  /** Asks for a shorter description (with its section heading); resolves with the suggestion. */
  onTrim(block: TraitBlock, sectionHeading: string, wordCount: number): Promise<string>;
  /** Asks how the AI will use the trait; resolves with the explanation. */
  onPreview(block: TraitBlock, sectionHeading: string): Promise<string>;
}

export function TraitBlockEditor(props: TraitBlockEditorProps) {
  const { block, sectionKey, onUpdate } = props;
  const [help, setHelp] = useState(false);
  const [trim, setTrim] = useState<{ shown: boolean; running: boolean; result: TrimResult | null }>({ shown: false, running: false, result: null });
  const [preview, setPreview] = useState({ shown: false, running: false, text: '' });
  const filled = block.trait.trim() !== '' && block.description.trim() !== '';
  const words = countWords(block.description);
  const showTrim = block.importance !== 'hidden' && needsTrim(rateDescriptionLength(words, block.importance));

  async function runTrim() {
    if (!filled || trim.running) return;
    setTrim({ shown: true, running: true, result: null });
    const source = block.description;
    let result: TrimResult;
    try {
      result = { text: await props.onTrim(block, props.sectionHeading, words), failed: false, source };
    } catch {
      result = { text: TRIM_FAILED, failed: true, source };
    }
    setTrim((was) => ({ ...was, running: false, result }));
  }

  async function runPreview() {
    if (!filled || preview.running) return;
    setPreview({ shown: true, running: true, text: '' });
    let text: string;
    try {
      text = await props.onPreview(block, props.sectionHeading);
    } catch {
      text = PREVIEW_FAILED;
    }
    setPreview((was) => ({ ...was, running: false, text }));
  }

  return (
    <div className="rounded-md border border-line bg-page/40 p-2.5" data-trait-id={block.id}>
      <div className="relative flex items-center gap-1.5">
        <select
          className="field w-32 shrink-0 py-1 text-xs"
          title="How prominently AI uses this trait"
          aria-label="Importance"
          value={block.importance}
          onChange={(event) => onUpdate({ importance: event.target.value })}
        >
          {importanceLevels.map((level) => (
            <option key={level} value={level}>
              {levelLabel(level)}
            </option>
          ))}
        </select>
        <button
          type="button"
          className="rounded p-1 text-muted hover:text-ink"
          title={`Help: ${block.importance} importance level`}
          aria-label={`Help: ${block.importance} importance level`}
          onClick={() => setHelp((shown) => !shown)}
        >
          <CircleHelp size={15} />
        </button>
        <input
          className="field min-w-0 flex-1 py-1 text-sm"
          placeholder="Trait name (e.g. observant, punctual)"
          aria-label="Trait name"
          data-pb-field={`trait:${block.id}:trait`}
          value={block.trait}
          onChange={(event) => onUpdate({ trait: event.target.value })}
        />
        <button
          type="button"
          className="rounded p-1 text-muted hover:text-ink disabled:opacity-40"
          title="How AI uses this trait (generates a preview explanation)"
          aria-label="How AI uses this trait"
          disabled={preview.running || !filled}
          onClick={() => void runPreview()}
        >
          <Sparkles size={15} />
        </button>
        <button
          type="button"
          className="rounded p-1 text-muted hover:text-danger"
          title="Remove this trait"
          aria-label="Remove this trait"
          onClick={props.onRemove}
        >
          <Trash2 size={15} />
        </button>
        {help && <ImportanceHelpPopover level={block.importance} sectionKey={sectionKey} onClose={() => setHelp(false)} />}
      </div>
      <textarea
        className="field mt-2 resize-y text-sm"
        rows={3}
        placeholder="Describe this trait in detail. Be specific to this character."
        aria-label="Trait description"
        data-pb-field={`trait:${block.id}:description`}
        value={block.description}
        onChange={(event) => onUpdate({ description: event.target.value })}
      />
      <div className="mt-1 flex items-center justify-between gap-2">
        <LengthMeter description={block.description} importance={block.importance} />
        {showTrim && (
          <button
            type="button"
            className="btn px-2 py-0.5 text-xs"
            title="AI suggests a more concise version of this description"
            disabled={trim.running}
            onClick={() => void runTrim()}
          >
            <Scissors size={12} /> {trim.running ? 'Trimming...' : 'Trim'}
          </button>
        )}
      </div>
      {trim.shown && (
        <TrimPanel
          running={trim.running}
          result={trim.result}
          description={block.description}
          onApply={(text) => {
            onUpdate({ description: text });
            setTrim({ shown: false, running: false, result: null });
          }}
          onClose={() => setTrim((was) => ({ ...was, shown: false }))}
        />
      )}
      {preview.shown && <PreviewPanel running={preview.running} text={preview.text} onClose={() => setPreview((was) => ({ ...was, shown: false }))} />}
    </div>
  );
}
