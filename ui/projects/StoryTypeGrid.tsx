import { storyTypes } from './storyTypes';

interface StoryTypeGridProps {
  disabled: boolean;
  onChoose(value: string): void;
}

/** One button per kind of story: icon, label and word range; the hint as tooltip. */
export function StoryTypeGrid({ disabled, onChoose }: StoryTypeGridProps) {
  return (
    <div className="grid grid-cols-3 gap-3">
      {storyTypes.map(({ value, label, range, hint, icon: Icon }) => (
        <button
          key={value}
          type="button"
          title={hint}
          disabled={disabled}
          onClick={() => onChoose(value)}
          className="group flex flex-col items-start gap-2 rounded-lg border border-line bg-surface px-4 py-3.5 text-left transition hover:border-brand hover:bg-panel disabled:opacity-50"
        >
          <Icon size={20} className="text-indigo-400 transition group-hover:text-indigo-300" />
          <span className="text-sm font-semibold text-ink">{label}</span>
          <span className="text-xs text-muted">{range}</span>
        </button>
      ))}
    </div>
  );
}
