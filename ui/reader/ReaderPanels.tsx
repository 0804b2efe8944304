/** The reader's chapter list (open or folded) and its display settings panel. */
import { ChevronsLeft, ChevronsRight } from 'lucide-react';
import { editorFonts } from '../editor';
import { fontSizes, lineSpacings, type ReaderSettings } from './readerSettings';

export function ChapterList({ titles, current, open, onToggle, onChapter }: { titles: string[]; current: number; open: boolean; onToggle(): void; onChapter(index: number): void }) {
  return (
    <nav
      aria-label="Chapters"
      style={{ width: open ? 240 : 40 }}
      className="shrink-0 overflow-y-auto overflow-x-hidden border-r border-[var(--reader-line)] bg-[var(--reader-bars)] transition-[width] duration-200"
    >
      {open ? (
        <>
          <div className="flex items-center justify-between px-3 py-2 text-xs uppercase tracking-wide text-[var(--reader-muted)]">
            Chapters
            <button type="button" className="reader-icon" title="Collapse" aria-label="Collapse" onClick={onToggle}>
              <ChevronsLeft size={14} />
            </button>
          </div>
          {titles.map((title, index) => (
            <button
              key={index}
              type="button"
              title={title}
              aria-current={index === current ? 'true' : undefined}
              onClick={() => onChapter(index)}
              className={`block w-full truncate px-3 py-1.5 text-left text-sm ${index === current ? 'bg-[var(--reader-icon-on-ground)] text-[var(--reader-accent)]' : ''}`}
            >
              {title}
            </button>
          ))}
        </>
      ) : (
        <div className="flex flex-col items-center gap-1 py-2">
          <button type="button" className="reader-icon" title="Expand chapter list" aria-label="Expand chapter list" onClick={onToggle}>
            <ChevronsRight size={14} />
          </button>
          {titles.map((title, index) => (
            <button
              key={index}
              type="button"
              title={title}
              aria-label={title}
              aria-current={index === current ? 'true' : undefined}
              onClick={() => onChapter(index)}
              style={{ background: index === current ? 'var(--reader-accent)' : 'var(--reader-number-ground)' }}
              className={`h-7 w-7 shrink-0 rounded-full text-xs ${index === current ? 'text-white' : ''}`}
            >
              {index + 1}
            </button>
          ))}
        </div>
      )}
    </nav>
  );
}

function Choice({ label, chosen, onClick, style }: { label: string; chosen: boolean; onClick(): void; style?: React.CSSProperties }) {
  return (
    <button
      type="button"
      aria-pressed={chosen}
      onClick={onClick}
      style={{ background: chosen ? 'var(--reader-accent)' : 'var(--reader-choice-ground)', ...style }}
      className={`rounded px-2 py-1 text-xs ${chosen ? 'text-white' : ''}`}
    >
      {label}
    </button>
  );
}

export function SettingsPanel({ settings, onChange }: { settings: ReaderSettings; onChange(change: Partial<ReaderSettings>): void }) {
  return (
    <aside aria-label="Display settings" className="absolute right-0 top-12 z-10 w-64 space-y-4 border-b border-l border-[var(--reader-line)] bg-[var(--reader-bars)] p-4 text-sm">
      <div>
        <h3 className="mb-1 text-xs uppercase tracking-wide text-[var(--reader-muted)]">Font</h3>
        {editorFonts.map((font) => (
          <button
            key={font.value}
            type="button"
            aria-pressed={settings.fontFamily === font.value}
            onClick={() => onChange({ fontFamily: font.value })}
            style={{ fontFamily: font.value }}
            className={`block w-full rounded px-2 py-1 text-left ${settings.fontFamily === font.value ? 'text-[var(--reader-accent)]' : ''}`}
          >
            {font.label}
          </button>
        ))}
      </div>
      <div>
        <h3 className="mb-1 text-xs uppercase tracking-wide text-[var(--reader-muted)]">Size</h3>
        <div className="flex flex-wrap gap-1">
          {fontSizes.map((size) => (
            <Choice key={size} label={`${size}px`} chosen={settings.fontSize === size} onClick={() => onChange({ fontSize: size })} />
          ))}
        </div>
      </div>
      <div>
        <h3 className="mb-1 text-xs uppercase tracking-wide text-[var(--reader-muted)]">Line Spacing</h3>
        <div className="flex flex-wrap gap-1">
          {lineSpacings.map((spacing) => (
            <Choice key={spacing} label={String(spacing)} chosen={settings.lineSpacing === spacing} onClick={() => onChange({ lineSpacing: spacing })} />
          ))}
        </div>
      </div>
    </aside>
  );
}
