/** `ProfileFindBar`: find and replace inside the open profile, under the editor's header. */
import { X } from 'lucide-react';
import { counterText } from './profileFind';
import type { ProfileFind } from './useProfileFind';

export function ProfileFindBar({ find }: { find: ProfileFind }) {
  const count = find.matches.length;
  const disabled = !find.query || count === 0;
  const onKey = (enter: () => void) => (event: React.KeyboardEvent) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      enter();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      find.close();
    }
  };
  return (
    <div role="search" aria-label="Find and replace" className="flex flex-wrap items-center gap-2 border-b border-line bg-panel px-6 py-2">
      <input
        ref={find.findInput}
        className="field w-56 py-1 text-sm"
        placeholder="Find..."
        aria-label="Find"
        value={find.query}
        onChange={(e) => find.setQuery(e.target.value)}
        onKeyDown={onKey(find.findNext)}
      />
      <input
        className="field w-56 py-1 text-sm"
        placeholder="Replace with..."
        aria-label="Replace with"
        value={find.replacement}
        onChange={(e) => find.setReplacement(e.target.value)}
        onKeyDown={onKey(() => find.query && find.replace())}
      />
      <button type="button" className="btn px-3 py-1 text-xs" disabled={disabled} title={count ? 'Jump to next match (Enter)' : 'No matches'} onClick={find.findNext}>
        Find
      </button>
      <button type="button" className="btn px-3 py-1 text-xs" disabled={disabled} title={count ? 'Replace this one match' : 'No matches to replace'} onClick={find.replace}>
        Replace
      </button>
      <button
        type="button"
        className="btn px-3 py-1 text-xs"
        disabled={disabled}
        title={count ? `Replace all ${count} match(es)` : 'No matches to replace'}
        onClick={find.replaceAll}
      >
        Replace All
      </button>
      <label className="flex items-center gap-1.5 text-xs text-muted">
        <input type="checkbox" checked={find.matchCase} onChange={(e) => find.setMatchCase(e.target.checked)} />
        Match case
      </label>
      <span className="text-xs text-muted" aria-live="polite">
        {counterText(find.query, count, find.active)}
      </span>
      <button type="button" className="ml-auto rounded p-1 text-muted hover:text-ink" title="Close (Esc)" aria-label="Close find and replace" onClick={find.close}>
        <X size={15} />
      </button>
    </div>
  );
}
