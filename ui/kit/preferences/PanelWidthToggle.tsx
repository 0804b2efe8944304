import type { PanelWidth } from './panelWidth';

interface PanelWidthToggleProps {
  width: PanelWidth;
  setWidth(width: PanelWidth): void;
}

const buttonClass =
  'flex h-6 w-6 items-center justify-center rounded-full border border-[var(--color-border)] ' +
  'bg-[var(--color-bg-panel)] text-xs leading-none text-[var(--color-text-muted)] shadow ' +
  'hover:text-[var(--color-text-primary)] hover:border-[var(--color-accent)] ' +
  'disabled:cursor-default disabled:opacity-40 disabled:hover:border-[var(--color-border)]';

/**
 * Two round buttons at the middle of a right-hand panel's left edge, straddling its border. The
 * panel itself must be `position: relative` and animate its width.
 */
export function PanelWidthToggle({ width, setWidth }: PanelWidthToggleProps) {
  return (
    <div className="absolute top-1/2 left-0 z-10 flex -translate-x-1/2 -translate-y-1/2 flex-col gap-1">
      <button
        type="button"
        className={buttonClass}
        title="Larger (expand this panel)"
        aria-label="Expand right panel"
        disabled={width === 'wide'}
        onClick={() => setWidth('wide')}
      >
        «
      </button>
      <button
        type="button"
        className={buttonClass}
        title="Smaller (shrink this panel)"
        aria-label="Shrink right panel"
        disabled={width === 'compact'}
        onClick={() => setWidth('compact')}
      >
        »
      </button>
    </div>
  );
}
