/** `SectionTipsPopover`: what belongs in a prose section, with samples that need work, are good and are great. */
import type { WritingTip } from './writingTips';
import { Popover } from './Popover';

const grades = [
  { title: 'Needs Work', example: 'poorExample', why: 'poorWhy', tone: 'border-rose-500/40 bg-rose-500/10 text-danger' },
  { title: 'Good', example: 'goodExample', why: 'goodWhy', tone: 'border-amber-500/40 bg-amber-500/10 text-warn' },
  { title: 'Great', example: 'greatExample', why: 'greatWhy', tone: 'border-emerald-500/40 bg-emerald-500/10 text-ok' },
] as const;

export function SectionTipsPopover({ tip, onClose }: { tip: WritingTip; onClose(): void }) {
  return (
    <Popover title="Writing Tips" onClose={onClose}>
      <p className="text-ink">{tip.whatToPut}</p>
      {grades.map((grade) => (
        <div key={grade.title} className={`rounded-md border px-2.5 py-2 ${grade.tone}`}>
          <p className="text-xs font-semibold uppercase tracking-wide">{grade.title}</p>
          <p className="mt-1 text-ink">"{tip[grade.example]}"</p>
          <p className="mt-1 text-xs">{tip[grade.why]}</p>
        </div>
      ))}
    </Popover>
  );
}
