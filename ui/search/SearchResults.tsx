/** The hits of a project search, file by file, with their check boxes and replace buttons. */
import { ChevronDown, ChevronRight } from 'lucide-react';
import { allChosen } from './searchChoice';
import type { FileMatches, SearchHit } from './searchApi';
import type { ProjectSearchModel } from './useProjectSearch';

function MatchLine({ hit }: { hit: SearchHit }) {
  const { context_match: line, col, match_length: length } = hit;
  return (
    <div className="whitespace-pre-wrap break-words">
      {line.slice(0, col)}
      <mark className="rounded-sm bg-amber-400/80 px-0.5 text-black">{line.slice(col, col + length)}</mark>
      {line.slice(col + length)}
    </div>
  );
}

function HitRow({ file, hit, index, model }: { file: string; hit: SearchHit; index: number; model: ProjectSearchModel }) {
  const chosen = model.chosen[file]?.has(index) ?? false;
  return (
    <li className={`flex gap-2 border-t border-[var(--color-border)] px-3 py-2 ${chosen ? '' : 'opacity-50'}`}>
      <input
        type="checkbox"
        aria-label={`Choose line ${hit.line}, col ${hit.col}`}
        checked={chosen}
        onChange={() => model.toggleHit(file, index)}
        className="mt-1"
      />
      <div className="min-w-0 flex-1 font-serif text-sm">
        {hit.context_before && <div className="truncate text-[var(--color-text-muted)]">{hit.context_before}</div>}
        <MatchLine hit={hit} />
        {hit.context_after && <div className="truncate text-[var(--color-text-muted)]">{hit.context_after}</div>}
        <div className="mt-1 text-xs text-[var(--color-text-muted)]">
          Line {hit.line}, col {hit.col}
        </div>
      </div>
      <button
        type="button"
        className="btn h-7 self-start px-2 text-xs"
        title="Replace this match only"
        disabled={model.working || !chosen}
        onClick={() => model.replaceHit(file, index)}
      >
        Replace
      </button>
    </li>
  );
}

function FileBlock({ file, model }: { file: FileMatches; model: ProjectSearchModel }) {
  const path = file.file_relpath;
  const open = !model.collapsed.has(path);
  const anyChosen = (model.chosen[path]?.size ?? 0) > 0;
  return (
    <section aria-label={path} className="rounded border border-[var(--color-border)]">
      <header className="flex items-center gap-2 bg-[var(--color-bg-surface)] px-2 py-1.5">
        <button type="button" title={open ? 'Collapse' : 'Expand'} aria-label={open ? 'Collapse' : 'Expand'} onClick={() => model.toggleCollapsed(path)}>
          {open ? <ChevronDown size={14} /> : <ChevronRight size={14} />}
        </button>
        <input
          type="checkbox"
          title="Select / deselect all matches in this file"
          aria-label={`Select / deselect all matches in ${path}`}
          checked={allChosen(model.chosen, file)}
          onChange={() => model.toggleFile(file)}
        />
        <span className="min-w-0 flex-1 truncate font-mono text-xs" title={path}>
          {path}
        </span>
        <span className="rounded-full bg-[var(--color-accent)] px-2 text-xs text-white">{file.count}</span>
        <button type="button" className="btn h-7 px-2 text-xs" disabled={model.working || !anyChosen} onClick={() => model.replaceInFile(path)}>
          Replace in file
        </button>
      </header>
      {open && (
        <ul>
          {file.hits.map((hit, index) => (
            <HitRow key={index} file={path} hit={hit} index={index} model={model} />
          ))}
        </ul>
      )}
    </section>
  );
}

export function SearchResults({ model }: { model: ProjectSearchModel }) {
  const { result } = model;
  if (!result || result.matches.length === 0) return null;
  const listed = result.matches.reduce((sum, file) => sum + file.hits.length, 0);
  return (
    <div className="space-y-2">
      {result.truncated && (
        <p className="text-xs text-[var(--color-text-muted)]">Showing the first {listed.toLocaleString()} matches.</p>
      )}
      {result.matches.map((file) => (
        <FileBlock key={file.file_relpath} file={file} model={model} />
      ))}
    </div>
  );
}
