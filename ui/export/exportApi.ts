/** The export dialog's backend calls: the chapter list and the two kinds of export. */
import { api } from '../api/client';
import type { ChapterEntry } from '../api/records';

export type ExportFormat = 'markdown' | 'txt' | 'docx' | 'epub' | 'pdf';
export type DocxStyle = 'book' | 'manuscript';
export type PdfTrim = '6x9' | '5.5x8.5' | 'a5' | 'letter' | 'a4';
export type ExportKind = 'full-manuscript' | 'snapshot';

export interface ExportExtras {
  include_chapter_summaries: boolean;
  include_scene_summaries: boolean;
  include_notes: boolean;
  include_profiles: boolean;
}

export interface ExportRequest extends ExportExtras {
  folder_path: string;
  format: ExportFormat;
  /** Null when every listed chapter is chosen. */
  chapter_filenames: string[] | null;
  docx_style: DocxStyle;
  pdf_trim: PdfTrim;
  /** The file the author chose in the save dialog; null for exports/<Title>.<ext>. */
  destination: string | null;
}

export interface ExportResult {
  export_type: string;
  output_path: string;
  message: string;
}

const listTexts = { fallback: 'Failed to load chapter list.', unreachable: 'Could not load chapter list.' };
const exportTexts = { fallback: 'Export failed.', unreachable: 'Export failed.' };

export async function listChapters(rootPath: string): Promise<ChapterEntry[]> {
  const reply = await api.get<unknown>('/api/documents/chapters', listTexts, { folder_path: rootPath });
  return Array.isArray(reply) ? (reply as ChapterEntry[]) : [];
}

export async function runExport(kind: ExportKind, request: ExportRequest): Promise<ExportResult> {
  const reply = await api.post<Partial<ExportResult> | null>(`/api/export/${kind}`, request, exportTexts);
  return {
    export_type: typeof reply?.export_type === 'string' ? reply.export_type : kind,
    output_path: typeof reply?.output_path === 'string' ? reply.output_path : '',
    message: typeof reply?.message === 'string' ? reply.message : '',
  };
}
