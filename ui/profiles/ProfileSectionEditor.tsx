/** `ProfileSectionEditor`: one template section: its trait blocks or its prose, then its AI summary. */
import { Lightbulb, Plus } from 'lucide-react';
import { useState } from 'react';
import { AutoGrowTextArea } from './AutoGrowTextArea';
import type { ProfileSection, TraitBlock } from './profileRecord';
import { SectionTipsPopover } from './SectionTipsPopover';
import { TraitBlockEditor } from './TraitBlockEditor';
import { writingTipFor } from './writingTips';

export interface ProfileSectionEditorProps {
  sectionKey: string;
  heading: string;
  hasTraitBlocks: boolean;
  section: ProfileSection;
  profileType: string;
  onContentChange(content: string): void;
  onAiSummaryChange(summary: string): void;
  onAddTraitBlock(): void;
  onUpdateTraitBlock(id: string, change: Partial<Pick<TraitBlock, 'trait' | 'description' | 'importance'>>): void;
  onRemoveTraitBlock(id: string): void;
  onGenerateSectionSummary(): void;
  generatingField: string | null;
  onFocus(): void;
  onTrim(block: TraitBlock, sectionHeading: string, wordCount: number): Promise<string>;
  onPreview(block: TraitBlock, sectionHeading: string): Promise<string>;
}

export function ProfileSectionEditor(props: ProfileSectionEditorProps) {
  const { sectionKey, heading, section } = props;
  const [tipsShown, setTipsShown] = useState(false);
  const tip = props.hasTraitBlocks ? undefined : writingTipFor(props.profileType, sectionKey);
  const generating = props.generatingField === sectionKey;

  return (
    <section aria-label={heading} className="card p-4" onFocus={props.onFocus}>
      <div className="relative mb-3 flex items-center gap-2">
        <h2 className="font-display text-lg text-ink">{heading}</h2>
        {tip && (
          <button
            type="button"
            className="rounded p-1 text-muted hover:text-ink"
            title="Writing tips for this section"
            aria-label="Writing tips for this section"
            onClick={() => setTipsShown((shown) => !shown)}
          >
            <Lightbulb size={15} />
          </button>
        )}
        {tip && tipsShown && <SectionTipsPopover tip={tip} onClose={() => setTipsShown(false)} />}
      </div>

      {props.hasTraitBlocks ? (
        <div className="space-y-2">
          {section.trait_blocks.length === 0 && <p className="text-sm text-muted">No traits yet. Click "Add Trait" to add one.</p>}
          {section.trait_blocks.map((block) => (
            <TraitBlockEditor
              key={block.id}
              block={block}
              sectionKey={sectionKey}
              sectionHeading={heading}
              onUpdate={(change) => props.onUpdateTraitBlock(block.id, change)}
              onRemove={() => props.onRemoveTraitBlock(block.id)}
              onTrim={props.onTrim}
              onPreview={props.onPreview}
            />
          ))}
          <button type="button" className="btn px-3 py-1 text-xs" title="Add a trait or group of related traits" onClick={props.onAddTraitBlock}>
            <Plus size={13} /> Add Trait
          </button>
        </div>
      ) : (
        <textarea
          className="field resize-y text-sm"
          rows={4}
          placeholder={`Write ${heading.toLowerCase()} notes here...`}
          aria-label={heading}
          data-pb-field={`section:${sectionKey}:content`}
          value={section.content}
          onChange={(event) => props.onContentChange(event.target.value)}
        />
      )}

      <div className="mt-3 rounded-md border border-dashed border-line p-2.5">
        <div className="mb-1.5 flex items-center justify-between">
          <span className="text-xs font-semibold text-muted">AI Summary: {heading}</span>
          <button
            type="button"
            className="btn px-2.5 py-0.5 text-xs"
            title="Generate this section summary using AI"
            disabled={generating}
            onClick={props.onGenerateSectionSummary}
          >
            {generating ? 'Generating...' : 'Generate'}
          </button>
        </div>
        <AutoGrowTextArea
          value={section.ai_summary}
          onChange={props.onAiSummaryChange}
          placeholder="Click Generate to create an AI summary, or write one manually."
          dataField={`section:${sectionKey}:ai_summary`}
          label={`AI Summary: ${heading}`}
        />
      </div>
    </section>
  );
}
