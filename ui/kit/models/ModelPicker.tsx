/**
 * `ModelPicker`: the cost tier slider, the text-only switch and the default model list with staff
 * picks, favourites and every model the filters let through. It edits members of the settings
 * form; "Save Settings" stores them.
 */
import { Star } from 'lucide-react';
import { FieldLabel, inputClass, mutedText } from '../dialogParts';
import {
  costTiers,
  defaultModelHidden,
  pickerGroups,
  priceText,
  tierPosition,
  toggleStar,
  type ModelInfo,
} from './models';

export interface ModelPickerProps {
  models: ModelInfo[];
  defaultModel: string;
  onDefaultModelChange: (id: string) => void;
  costTier: string;
  onCostTierChange: (tier: string) => void;
  textOnly: boolean;
  onTextOnlyChange: (on: boolean) => void;
  starred: string[];
  onStarredChange: (starred: string[]) => void;
  /** The content mode chosen in the same dialog, saved or not. */
  contentMode: string;
}

export function ModelPicker(props: ModelPickerProps) {
  const { models, defaultModel, costTier, textOnly, starred, contentMode } = props;
  const groups = pickerGroups(models, starred, { costTier, textOnly, contentMode });
  const position = tierPosition(costTier);

  const row = (model: ModelInfo, note?: string) => (
    <ModelRow
      key={model.id}
      model={model}
      note={note}
      selected={model.id === defaultModel}
      starred={starred.includes(model.id)}
      onSelect={() => props.onDefaultModelChange(model.id)}
      onStar={() => props.onStarredChange(toggleStar(starred, model.id))}
    />
  );

  return (
    <div className="space-y-4">
      <div className="space-y-1">
        <FieldLabel htmlFor="cost-tier">Model Cost Tier</FieldLabel>
        <p className={mutedText}>
          Filters which models appear in the picker below. Your selected model is always used regardless of this
          setting.
        </p>
        <input
          id="cost-tier"
          type="range"
          min={0}
          max={3}
          step={1}
          value={position < 0 ? 0 : position}
          onChange={(event) => props.onCostTierChange(costTiers[Number(event.target.value)].value)}
          className="w-full accent-[var(--color-accent)]"
        />
        <div className="flex justify-between text-xs">
          {costTiers.map((tier) => (
            <span
              key={tier.value}
              className={tier.value === costTier ? 'font-semibold text-[var(--color-accent)]' : 'text-[var(--color-text-muted)]'}
            >
              {tier.label}
            </span>
          ))}
        </div>
      </div>

      <div className="flex items-center justify-between gap-4">
        <div>
          <div className="text-sm font-medium">Text-Only Models</div>
          <p className={mutedText}>Hide models that output images, audio, or video</p>
        </div>
        <button
          type="button"
          role="switch"
          aria-checked={textOnly}
          aria-label="Text-Only Models"
          title={textOnly ? 'Text-only filter on' : 'Text-only filter off'}
          onClick={() => props.onTextOnlyChange(!textOnly)}
          className={`relative h-5 w-9 shrink-0 rounded-full transition-colors ${
            textOnly ? 'bg-[var(--color-accent)]' : 'bg-[var(--color-faint)]'
          }`}
        >
          <span
            className={`absolute top-0.5 h-4 w-4 rounded-full bg-white transition-all ${textOnly ? 'left-4.5' : 'left-0.5'}`}
          />
        </button>
      </div>

      {defaultModelHidden(defaultModel, models, groups.visible) && (
        <div role="alert" className="rounded border border-amber-500/50 bg-amber-500/10 p-2 text-xs text-amber-400">
          Your selected model is outside the current tier filter. It will still be used until you pick a different one
          from the list below.
        </div>
      )}

      <div className="space-y-1">
        <FieldLabel htmlFor={models.length === 0 ? 'default-model' : undefined}>Default Model</FieldLabel>
        <p className={mutedText}>
          Used for all AI requests unless overridden. Click a model to select it. Star to add to My Favorites.
        </p>
        {models.length === 0 ? (
          <>
            <input
              id="default-model"
              className={inputClass}
              value={defaultModel}
              placeholder="e.g. openai/gpt-4o-mini"
              onChange={(event) => props.onDefaultModelChange(event.target.value)}
            />
            <p className={mutedText}>Test your connection above to load the model list.</p>
          </>
        ) : (
          <div
            className="max-h-[18rem] overflow-y-auto rounded border border-[var(--color-border)]"
            data-testid="model-list"
          >
            {groups.picks.length > 0 && (
              <div role="group" aria-label="★ Staff Picks">
                <GroupHeading>★ Staff Picks</GroupHeading>
                {groups.picks.map(({ model, note }) => row(model, note))}
              </div>
            )}
            {groups.favourites.length > 0 && (
              <div role="group" aria-label="★ My Favorites">
                <GroupHeading>★ My Favorites</GroupHeading>
                {groups.favourites.map((model) => row(model))}
              </div>
            )}
            <div role="group" aria-label="All Models">
              <div className="px-2 pb-1 pt-2 text-xs font-semibold text-[var(--color-text-muted)]">
                All Models <span className="font-normal">({groups.visible.length} shown)</span>
              </div>
              {groups.visible.length === 0 ? (
                <p className="px-2 py-2 text-xs text-[var(--color-text-muted)]">
                  No models match the current tier and filter. Try loosening the settings above.
                </p>
              ) : (
                groups.visible.map((model) => row(model))
              )}
            </div>
          </div>
        )}
      </div>
    </div>
  );
}

function GroupHeading({ children }: { children: string }) {
  return (
    <div className="sticky top-0 z-10 bg-[var(--color-bg-panel)] px-2 pb-1 pt-2 text-xs font-semibold text-amber-400">
      {children}
    </div>
  );
}

interface ModelRowProps {
  model: ModelInfo;
  note?: string;
  selected: boolean;
  starred: boolean;
  onSelect: () => void;
  onStar: () => void;
}

function ModelRow({ model, note, selected, starred, onSelect, onStar }: ModelRowProps) {
  return (
    <div className="flex items-center gap-1 px-1 hover:bg-[var(--color-bg-surface)]">
      <button
        type="button"
        title={`Select ${model.name}`}
        aria-pressed={selected}
        onClick={onSelect}
        className="flex min-w-0 flex-1 items-center gap-2 px-1 py-1 text-left text-sm"
      >
        <span
          aria-hidden
          className={`h-2 w-2 shrink-0 rounded-full ${selected ? 'bg-[var(--color-accent)]' : 'bg-transparent'}`}
        />
        <span className={`truncate ${selected ? 'font-semibold text-[var(--color-accent)]' : ''}`}>{model.name}</span>
        {note && <span className="truncate text-xs text-[var(--color-text-muted)]">{note}</span>}
        <span
          className={`ml-auto shrink-0 text-xs ${model.is_free ? 'text-green-500' : 'text-[var(--color-text-muted)]'}`}
        >
          {priceText(model)}
        </span>
      </button>
      <button
        type="button"
        title={starred ? 'Remove from favorites' : 'Add to favorites'}
        aria-label={`${starred ? 'Remove from favorites' : 'Add to favorites'}: ${model.name}`}
        aria-pressed={starred}
        onClick={onStar}
        className="rounded p-1 text-amber-400"
      >
        <Star size={14} fill={starred ? 'currentColor' : 'none'} />
      </button>
    </div>
  );
}
