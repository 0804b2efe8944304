/** The reader's header (chapter, search, layout and display controls) and footer (spreads). */
import { ChevronLeft, ChevronRight, ChevronUp, ChevronDown, Moon, Search, SlidersHorizontal, Sun, X } from 'lucide-react';
import type { ReactNode } from 'react';
import type { ReaderLayout, ReaderTheme } from './readerSettings';
import { pageRange, progress } from './spreads';

export function IconButton({ label, onClick, disabled, pressed, children }: { label: string; onClick(): void; disabled?: boolean; pressed?: boolean; children: ReactNode }) {
  return (
    <button type="button" className="reader-icon" title={label} aria-label={label} aria-pressed={pressed} disabled={disabled} onClick={onClick}>
      {children}
    </button>
  );
}

export interface ReaderSearchBox {
  text: string;
  /** The matches shown belong to the text in the field (Enter then steps instead of searching). */
  searched: boolean;
  setText(text: string): void;
  go(): void;
  count: number;
  current: number;
  next(): void;
  previous(): void;
  close(): void;
}

export interface ReaderHeaderProps {
  title: string;
  index: number;
  total: number;
  onChapter(index: number): void;
  search: ReaderSearchBox | null;
  onToggleSearch(): void;
  mode: ReaderLayout;
  onMode(mode: ReaderLayout): void;
  settingsOpen: boolean;
  onToggleSettings(): void;
  theme: ReaderTheme;
  onToggleTheme(): void;
  onClose(): void;
}

function SearchBox({ search }: { search: ReaderSearchBox }) {
  return (
    <div className="flex items-center gap-1">
      <input
        autoFocus
        aria-label="Search the manuscript"
        placeholder="Search..."
        value={search.text}
        onChange={(event) => search.setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') {
            event.preventDefault();
            if (!search.searched || search.count === 0) search.go();
            else if (event.shiftKey) search.previous();
            else search.next();
          } else if (event.key === 'Escape') {
            event.preventDefault();
            event.stopPropagation();
            search.close();
          }
        }}
        className="h-7 w-[160px] rounded border border-[var(--reader-line)] bg-transparent px-2 text-sm text-[var(--reader-text)]"
      />
      <button type="button" className="rounded px-2 py-1 text-sm text-[var(--reader-accent)]" onClick={search.go}>
        Go
      </button>
      {search.count > 0 && (
        <>
          <span className="px-1 text-xs text-[var(--reader-muted)]">
            {search.current} / {search.count}
          </span>
          <IconButton label="Prev match" onClick={search.previous}>
            <ChevronUp size={16} />
          </IconButton>
          <IconButton label="Next match" onClick={search.next}>
            <ChevronDown size={16} />
          </IconButton>
        </>
      )}
    </div>
  );
}

export function ReaderHeader(props: ReaderHeaderProps) {
  const { index, total, mode } = props;
  const layoutButton = (value: ReaderLayout, label: string) => (
    <button
      type="button"
      aria-pressed={mode === value}
      onClick={() => props.onMode(value)}
      className={`px-3 py-1 text-xs ${mode === value ? 'bg-[var(--reader-accent)] text-white' : 'text-[var(--reader-muted)]'}`}
    >
      {label}
    </button>
  );
  return (
    <header className="flex h-12 shrink-0 items-center gap-2 border-b border-[var(--reader-line)] bg-[var(--reader-bars)] px-3">
      <IconButton label="Previous chapter" disabled={index <= 0} onClick={() => props.onChapter(index - 1)}>
        <ChevronLeft size={18} />
      </IconButton>
      <span className="min-w-0 truncate text-sm font-medium">
        {props.title} ({index + 1} / {total})
      </span>
      <IconButton label="Next chapter" disabled={index >= total - 1} onClick={() => props.onChapter(index + 1)}>
        <ChevronRight size={18} />
      </IconButton>
      <div className="flex-1" />
      {props.search && <SearchBox search={props.search} />}
      <IconButton label="Search (Ctrl+F)" pressed={Boolean(props.search)} onClick={props.onToggleSearch}>
        <Search size={16} />
      </IconButton>
      <div role="group" aria-label="Layout" className="flex overflow-hidden rounded border border-[var(--reader-line)]">
        {layoutButton('pages', 'Pages')}
        {layoutButton('scroll', 'Scroll')}
      </div>
      <IconButton label="Display settings" pressed={props.settingsOpen} onClick={props.onToggleSettings}>
        <SlidersHorizontal size={16} />
      </IconButton>
      <IconButton label="Toggle theme" onClick={props.onToggleTheme}>
        {props.theme === 'dark' ? <Sun size={16} /> : <Moon size={16} />}
      </IconButton>
      <IconButton label="Close reader (Esc)" onClick={props.onClose}>
        <X size={18} />
      </IconButton>
    </header>
  );
}

export function ReaderFooter({ mode, spread, spreads, chapters, onSpread }: { mode: ReaderLayout; spread: number; spreads: number; chapters: number; onSpread(spread: number): void }) {
  return (
    <footer className="flex h-10 shrink-0 items-center justify-center gap-3 border-t border-[var(--reader-line)] bg-[var(--reader-bars)] px-4 text-xs text-[var(--reader-muted)]">
      {mode === 'pages' ? (
        <>
          <IconButton label="Previous spread (←)" disabled={spread <= 1} onClick={() => onSpread(spread - 1)}>
            <ChevronLeft size={16} />
          </IconButton>
          <div role="progressbar" aria-label="Reading progress" aria-valuenow={Math.round(progress(spread, spreads) * 100)} className="h-1 w-64 overflow-hidden rounded bg-[var(--reader-line)]">
            <div className="h-full bg-[var(--reader-accent)]" style={{ width: `${progress(spread, spreads) * 100}%` }} />
          </div>
          <span data-testid="reader-pages">{pageRange(spread, spreads)}</span>
          <IconButton label="Next spread (→)" disabled={spread >= spreads} onClick={() => onSpread(spread + 1)}>
            <ChevronRight size={16} />
          </IconButton>
        </>
      ) : (
        <span>
          Scroll mode — {chapters} chapter{chapters === 1 ? '' : 's'}
        </span>
      )}
    </footer>
  );
}
