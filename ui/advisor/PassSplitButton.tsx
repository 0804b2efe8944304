/** One pass's split button in its colour: run the pass, or open the "Look for" menu of its subcategories. */
import type { PassCategory } from '../editor';
import type { AdvisorPass } from './advisorPasses';

/** The pass colours: Readability amber, Structure violet, Context teal. */
export const passColors: Record<PassCategory, { text: string; fill: string; border: string }> = {
  readability: { text: 'text-amber-500', fill: 'bg-amber-500/15 hover:bg-amber-500/25', border: 'border-amber-500/60' },
  structure: { text: 'text-violet-400', fill: 'bg-violet-500/15 hover:bg-violet-500/25', border: 'border-violet-500/60' },
  context: { text: 'text-teal-400', fill: 'bg-teal-500/15 hover:bg-teal-500/25', border: 'border-teal-500/60' },
};

interface PassSplitButtonProps {
  pass: AdvisorPass;
  chosen: readonly string[];
  /** This pass is the one running. */
  running: boolean;
  /** Any pass runs. */
  busy: boolean;
  hasEditor: boolean;
  menuOpen: boolean;
  onRun(): void;
  onToggleMenu(): void;
  onToggleSubcategory(key: string, on: boolean): void;
}

export function PassSplitButton(props: PassSplitButtonProps) {
  const { pass, chosen, running, busy, hasEditor, menuOpen } = props;
  const color = passColors[pass.key];
  const part = `h-7 border ${color.border} ${color.fill} ${color.text} text-xs font-medium disabled:cursor-default disabled:opacity-50`;
  return (
    <div className="relative flex">
      <button
        type="button"
        className={`${part} rounded-l px-2.5`}
        title={`Run ${pass.label} pass`}
        disabled={busy || !hasEditor}
        onClick={props.onRun}
      >
        {running ? `${pass.label}...` : pass.label}
      </button>
      <button
        type="button"
        className={`${part} rounded-r border-l-0 px-1.5`}
        title="Configure subcategories"
        aria-label="Open subcategory menu"
        aria-expanded={menuOpen}
        disabled={busy}
        onClick={props.onToggleMenu}
      >
        ▾
      </button>
      {menuOpen && (
        <div
          role="group"
          aria-label={`${pass.label} subcategories`}
          className="absolute left-0 top-full z-30 mt-1 w-72 rounded-md border border-line bg-panel p-2 shadow-xl"
        >
          <div className={`mb-1 px-1 text-xs font-semibold ${color.text}`}>Look for</div>
          {pass.subcategories.map((sub) => (
            <label key={sub.key} className="flex cursor-pointer items-start gap-2 rounded px-1 py-1 hover:bg-surface">
              <input
                type="checkbox"
                className="mt-0.5"
                checked={chosen.includes(sub.key)}
                onChange={(event) => props.onToggleSubcategory(sub.key, event.target.checked)}
              />
              <span className="flex flex-col">
                <span className="text-xs font-medium text-ink">{sub.label}</span>
                <span className="text-[11px] text-muted">{sub.help}</span>
              </span>
            </label>
          ))}
        </div>
      )}
    </div>
  );
}
