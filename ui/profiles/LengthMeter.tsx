/** The length meter under a trait description: a bar in the rating's colour, or the count alone for hidden traits. */
import { countWords, meterFraction, rateDescriptionLength, type LengthColour } from './profileText';

const barColour: Record<LengthColour, string> = {
  red: 'bg-rose-500',
  amber: 'bg-amber-500',
  green: 'bg-emerald-500',
  lime: 'bg-lime-500',
  muted: 'bg-[var(--color-faint)]',
};

const textColour: Record<LengthColour, string> = {
  red: 'text-danger',
  amber: 'text-warn',
  green: 'text-ok',
  lime: 'text-lime-500',
  muted: 'text-muted',
};

export function LengthMeter({ description, importance }: { description: string; importance: string }) {
  const words = countWords(description);
  if (importance === 'hidden') return <p className="text-xs text-muted">{words} words (writer-only)</p>;
  const rating = rateDescriptionLength(words, importance);
  const percent = Math.round(meterFraction(words, importance) * 1000) / 10;
  return (
    <div className="flex items-center gap-2 text-xs" data-rating={rating.level}>
      <div className="h-1.5 w-28 overflow-hidden rounded-full bg-surface" role="meter" aria-label="Description length" aria-valuenow={percent} aria-valuemin={0} aria-valuemax={100}>
        <div className={`h-full ${barColour[rating.colour]}`} style={{ width: `${percent}%` }} />
      </div>
      <span className={textColour[rating.colour]}>
        {rating.label} ({words})
      </span>
    </div>
  );
}
