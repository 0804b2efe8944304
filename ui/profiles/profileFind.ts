/**
 * Find and replace inside the open profile: the fields in screen order, literal matches, and the
 * edits a replacement makes. Field ids are the ones the editor puts on its inputs (data-pb-field).
 */
import { findTrait, tagsFromText, tagsText, withField, withSection, withTraitChanged } from './profileEdits';
import { sectionOf, type ProfileRecord } from './profileRecord';
import { templateOf } from './profileTypes';

export interface FindField {
  id: string;
  text: string;
}

export interface Match {
  field: string;
  start: number;
  end: number;
  /** The field's whole text when the matches were computed. */
  text: string;
}

/** The searchable fields of the record, top to bottom as on screen; empty ones left out. */
export function findFields(record: ProfileRecord, type: string): FindField[] {
  const fields: FindField[] = [
    { id: 'name', text: record.name ?? '' },
    { id: 'role', text: record.role ?? '' },
    { id: 'tags', text: tagsText(record.tags ?? []) },
  ];
  for (const template of templateOf(type)) {
    if (!record.sections?.[template.key]) continue;
    const section = sectionOf(record, template.key);
    if (template.hasTraitBlocks) {
      for (const block of section.trait_blocks) {
        fields.push({ id: `trait:${block.id}:trait`, text: block.trait });
        fields.push({ id: `trait:${block.id}:description`, text: block.description });
      }
    } else {
      fields.push({ id: `section:${template.key}:content`, text: section.content });
    }
    fields.push({ id: `section:${template.key}:ai_summary`, text: section.ai_summary });
  }
  fields.push({ id: 'full_ai_summary', text: record.full_ai_summary ?? '' });
  return fields.filter((field) => field.text !== '');
}

/** Successive non-overlapping occurrences of `query`, taken literally. */
export function occurrences(text: string, query: string, matchCase: boolean): number[] {
  if (!query) return [];
  const wanted = matchCase ? query : query.toLowerCase();
  const found: number[] = [];
  for (let at = 0; at + query.length <= text.length; ) {
    const slice = text.slice(at, at + query.length);
    if ((matchCase ? slice : slice.toLowerCase()) === wanted) {
      found.push(at);
      at += query.length;
    } else {
      at++;
    }
  }
  return found;
}

export function findMatches(record: ProfileRecord | null, type: string, query: string, matchCase: boolean): Match[] {
  if (!record || !query) return [];
  return findFields(record, type).flatMap((field) =>
    occurrences(field.text, query, matchCase).map((start) => ({ field: field.id, start, end: start + query.length, text: field.text })),
  );
}

/**
 * Where a match lies in the text its input shows, which may be written differently from the
 * record (typed tags keep their own spacing): the same occurrence, counted from the start.
 */
export function matchInShownText(match: Match, shown: string): { start: number; end: number } | null {
  if (shown === match.text) return { start: match.start, end: match.end };
  const length = match.end - match.start;
  const wanted = match.text.slice(match.start, match.end).toLowerCase();
  let rank = 0;
  for (let at = match.text.toLowerCase().indexOf(wanted); at >= 0 && at < match.start; at = match.text.toLowerCase().indexOf(wanted, at + length)) rank++;
  let at = shown.toLowerCase().indexOf(wanted);
  for (; at >= 0 && rank > 0; rank--) at = shown.toLowerCase().indexOf(wanted, at + length);
  return at >= 0 ? { start: at, end: at + length } : null;
}

/** Writes a field's new text back into the record, by field id. */
export function withFieldText(record: ProfileRecord, field: string, text: string): ProfileRecord {
  if (field === 'name' || field === 'role' || field === 'full_ai_summary') return withField(record, field, text);
  if (field === 'tags') return { ...record, tags: tagsFromText(text) };
  const [kind, key, part] = field.split(':');
  if (kind === 'section' && (part === 'content' || part === 'ai_summary')) return withSection(record, key, { [part]: text });
  if (kind === 'trait' && (part === 'trait' || part === 'description')) {
    const found = findTrait(record, key);
    if (found) return withTraitChanged(record, found.sectionKey, key, { [part]: text });
  }
  return record;
}

export function replaceMatch(record: ProfileRecord, match: Match, replacement: string): ProfileRecord {
  const text = match.text.slice(0, match.start) + replacement + match.text.slice(match.end);
  return withFieldText(record, match.field, text);
}

/** Replaces every given match in one edit, last to first within each field. */
export function replaceAllMatches(record: ProfileRecord, matches: Match[], replacement: string): ProfileRecord {
  const byField = new Map<string, Match[]>();
  for (const match of matches) byField.set(match.field, [...(byField.get(match.field) ?? []), match]);
  let out = record;
  for (const [field, list] of byField) {
    let text = list[0].text;
    for (const match of [...list].sort((a, b) => b.start - a.start)) text = text.slice(0, match.start) + replacement + text.slice(match.end);
    out = withFieldText(out, field, text);
  }
  return out;
}

/** The counter beside the find bar's buttons. */
export function counterText(query: string, count: number, active: number | null): string {
  if (!query) return 'Type to search';
  if (count === 0) return 'No matches';
  if (active !== null) return `${active + 1} of ${count}`;
  return count === 1 ? '1 match' : `${count} matches`;
}
