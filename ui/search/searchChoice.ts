/**
 * The pure parts of the search dialog: which hits are chosen, the replace sets built from them,
 * and the status and result lines.
 */
import type { FileMatches, ReplaceFailure, ReplaceSelection, SearchResult } from './searchApi';

/** Chosen hit positions per file (positions in that file's `hits`). */
export type ChosenHits = Readonly<Record<string, ReadonlySet<number>>>;

export function chooseEverything(result: SearchResult): ChosenHits {
  return Object.fromEntries(result.matches.map((file) => [file.file_relpath, new Set(file.hits.map((_hit, i) => i))]));
}

export function toggleHit(chosen: ChosenHits, file: string, index: number): ChosenHits {
  const next = new Set(chosen[file] ?? []);
  if (next.has(index)) next.delete(index);
  else next.add(index);
  return { ...chosen, [file]: next };
}

export function allChosen(chosen: ChosenHits, file: FileMatches): boolean {
  return file.hits.length > 0 && (chosen[file.file_relpath]?.size ?? 0) === file.hits.length;
}

/** Chooses every hit of the file, unless all are chosen already: then none. */
export function toggleFile(chosen: ChosenHits, file: FileMatches): ChosenHits {
  const next = allChosen(chosen, file) ? new Set<number>() : new Set(file.hits.map((_hit, i) => i));
  return { ...chosen, [file.file_relpath]: next };
}

export function chosenCount(chosen: ChosenHits): number {
  return Object.values(chosen).reduce((sum, set) => sum + set.size, 0);
}

/** One file's chosen hits, ascending; null when none is chosen. */
export function fileSelection(chosen: ChosenHits, file: string): ReplaceSelection | null {
  const indices = [...(chosen[file] ?? [])].sort((a, b) => a - b);
  return indices.length ? { file_relpath: file, hit_indices: indices } : null;
}

/** Every file of the result in its order, with its chosen hits; files without any are left out. */
export function allSelections(result: SearchResult, chosen: ChosenHits): ReplaceSelection[] {
  return result.matches.flatMap((file) => fileSelection(chosen, file.file_relpath) ?? []);
}

const plural = (n: number, word: string, ending: string) => `${n} ${word}${n === 1 ? '' : ending}`;

export interface StatusInput {
  searching: boolean;
  error: string | null;
  result: SearchResult | null;
  findText: string;
  chosen: number;
}

/** The status line under the find row. */
export function statusText({ searching, error, result, findText, chosen }: StatusInput): string {
  if (searching) return 'Searching…';
  if (error) return error;
  if (result) {
    if (result.total_hits === 0) return 'No matches found.';
    const text = `${plural(result.total_hits, 'match', 'es')} in ${plural(result.matches.length, 'file', 's')}`;
    return chosen > 0 ? `${text} · ${chosen} selected` : text;
  }
  if (findText.length >= 2) return 'Ready to search…';
  if (findText.length === 1) return 'Type at least 2 characters to search.';
  return 'Enter a search term above.';
}

export function replacedText(replacements: number, files: number): string {
  return `Replaced ${plural(replacements, 'occurrence', 's')} in ${plural(files, 'file', 's')}.`;
}

/** The files a replace that failed part-way left as they were, each with its reason. */
export function notChangedLines(failed: readonly ReplaceFailure[] | undefined): string[] {
  return (failed ?? []).map((failure) => `${failure.file_relpath} was not changed: ${failure.reason}`);
}
