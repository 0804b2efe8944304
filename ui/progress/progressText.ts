/** The progress panel's texts and numbers, apart from the component so they can be tested. */
import type { ProfileSegment } from './progressApi';

/** A number with the digit grouping of the author's locale. */
export const grouped = (value: number | undefined, locale?: string) => (value ?? 0).toLocaleString(locale);

/** A path shown by its last two pieces when it has more ("manuscript/part-1/01.md" → "part-1/01.md"). */
export function shortenPath(path: string): string {
  const pieces = path.split(/[/\\]/).filter(Boolean);
  return pieces.length <= 2 ? path : pieces.slice(-2).join('/');
}

export function reasonText(reason: string): string {
  if (reason === 'save') return 'save';
  if (reason === 'advisor_default') return 'advisor (default)';
  if (reason === 'advisor_full_set') return 'advisor (full sweep)';
  return reason;
}

export const percentText = (percent: number | undefined) => `${Math.round(percent ?? 0)}%`;

/** The bar's fill, in percent of its width: the percentage held to 0–100. */
export const barWidth = (percent: number | undefined) => Math.min(100, Math.max(0, percent ?? 0));

export const targetText = (target: number | undefined, locale?: string) => (target ? grouped(target, locale) : '?');

export const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? '' : 's'}`;

/** "60% weight - detail" when the part counts, the detail alone when it is shown for information. */
export const weightLine = (weight: number, detail: string) => (weight > 0 ? `${Math.round(weight)}% weight - ${detail}` : detail);

export function outlineRight(outline: { present: boolean; has_frontmatter: boolean }): string {
  if (outline.has_frontmatter) return 'tracked';
  return outline.present ? 'no tracking data' : '-no entry-';
}

export function outlineDetail(outline: { has_frontmatter: boolean }): string {
  return outline.has_frontmatter ? 'frontmatter parsed' : 'Add YAML frontmatter to outline.md for richer tracking';
}

export function notesDetail(fileCount: number): string {
  return fileCount > 0 ? `${plural(fileCount, 'file')} in notes/ (outline excluded)` : 'No non-outline note files yet';
}

/** A profile kind's line, and its second line of unresolved names (or null). */
export function segmentLines(segment: ProfileSegment): [string, string | null] {
  if (segment.expected === 0 && segment.actual === 0) return [`${segment.name}: -no entry-`, null];
  const of = segment.expected || segment.actual;
  let line = `${segment.name}: ${segment.matched_names.length} matched / ${of} expected`;
  if (segment.actual !== segment.matched_names.length) line += ` (${segment.actual} files on disk)`;
  const unresolved = segment.unmatched_names.length ? `unresolved: ${segment.unmatched_names.join(', ')}` : null;
  return [line, unresolved];
}

/** A day's cell tooltip in the seven-day row. */
export function dayTooltip(
  day: { local_date: string; words: number; tasks: number; hit: boolean },
  targets: { word_target: number; task_target: number },
  locale?: string,
): string {
  const text = `${day.local_date}: ${grouped(day.words, locale)} / ${grouped(targets.word_target, locale)} words, ${day.tasks} / ${targets.task_target} tasks`;
  return day.hit ? `${text} (hit)` : text;
}
