/** The export dialog's choices: formats, extras, and which chapters go in, in what order. */
import type { ChapterEntry } from '../api/records';
import type { DocxStyle, ExportExtras, ExportFormat, PdfTrim } from './exportApi';

export const formats: { value: ExportFormat; button: string; phrase: string }[] = [
  { value: 'markdown', button: '.MD', phrase: 'Markdown (.md)' },
  { value: 'txt', button: '.TXT', phrase: 'plain text (.txt)' },
  { value: 'docx', button: 'DOCX', phrase: 'Word document (.docx)' },
  { value: 'epub', button: 'EPUB', phrase: 'EPUB e-book (.epub)' },
  { value: 'pdf', button: 'PDF', phrase: 'print-ready PDF (.pdf)' },
];

export const docxStyles: { value: DocxStyle; label: string }[] = [
  { value: 'book', label: 'Book' },
  { value: 'manuscript', label: 'Standard manuscript' },
];

export const pdfTrims: { value: PdfTrim; label: string }[] = [
  { value: '6x9', label: '6 × 9 in (trade paperback)' },
  { value: '5.5x8.5', label: '5.5 × 8.5 in (digest)' },
  { value: 'a5', label: 'A5' },
  { value: 'letter', label: 'Letter manuscript' },
  { value: 'a4', label: 'A4 manuscript' },
];

/** The file name the save dialog suggests: the title, made safe as a file name. */
export function suggestedFileName(title: string, format: ExportFormat): string {
  const extension = format === 'markdown' ? 'md' : format;
  const name = title.replace(/[/\\\u0000-\u001f]/g, '').replace(/\s+/g, ' ').trim();
  return `${name === '' || name.startsWith('.') ? 'Manuscript' : name}.${extension}`;
}

export const extras: { member: keyof ExportExtras; label: string; source: string }[] = [
  { member: 'include_chapter_summaries', label: 'Chapter summaries', source: 'summaries/chapters/' },
  { member: 'include_scene_summaries', label: 'Scene summaries', source: 'summaries/scenes/' },
  { member: 'include_notes', label: 'Notes', source: 'notes/ (outline, style guide)' },
  { member: 'include_profiles', label: 'Profiles', source: 'profiles/ (characters, locations, etc.)' },
];

export const noExtras: ExportExtras = {
  include_chapter_summaries: false,
  include_scene_summaries: false,
  include_notes: false,
  include_profiles: false,
};

/** Extras go only into Markdown and plain text. */
export const takesExtras = (format: ExportFormat) => format === 'markdown' || format === 'txt';

/** The selection after ticking or unticking a chapter: a chapter ticked again comes last. */
export function toggled(selected: readonly string[], filename: string): string[] {
  return selected.includes(filename) ? selected.filter((name) => name !== filename) : [...selected, filename];
}

/** What the request sends: null when every listed chapter (or none is listed) is chosen. */
export function chosenFilenames(chapters: readonly ChapterEntry[], selected: readonly string[]): string[] | null {
  if (chapters.length === 0 || chapters.every((chapter) => selected.includes(chapter.filename))) return null;
  return selected.filter((name) => chapters.some((chapter) => chapter.filename === name));
}

/** The text at the right of the chapters box's header. */
export function chaptersSummary(chapters: readonly ChapterEntry[], selected: readonly string[], listFailed: boolean): string {
  if (listFailed) return 'load failed';
  if (chapters.length === 0) return 'loading...';
  const count = chapters.filter((chapter) => selected.includes(chapter.filename)).length;
  if (count === chapters.length) return `All ${chapters.length} chapters`;
  if (count === 0) return 'None selected';
  return `${count} of ${chapters.length}`;
}

export function fullManuscriptText(format: ExportFormat): string {
  const phrase = formats.find((f) => f.value === format)?.phrase ?? '';
  return `Combine selected chapters into a single ${phrase} file. Overwrites the previous export so you always have one canonical copy.`;
}
