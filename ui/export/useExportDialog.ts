/** The export dialog's state: the chapter list and selection, the choices, and the last outcome. */
import { useEffect, useRef, useState } from 'react';
import { failureText } from '../api/client';
import { hasHostBridge, saveDialog, showInFolder } from '../api/host';
import type { ChapterEntry } from '../api/records';
import {
  listChapters,
  runExport,
  type DocxStyle,
  type ExportExtras,
  type ExportFormat,
  type ExportKind,
  type ExportResult,
  type PdfTrim,
} from './exportApi';
import { chosenFilenames, formats, noExtras, suggestedFileName, toggled } from './exportChoices';

export function useExportDialog(rootPath: string, title: string) {
  const [chapters, setChapters] = useState<ChapterEntry[]>([]);
  const [selected, setSelected] = useState<string[]>([]);
  const [listError, setListError] = useState<string | null>(null);
  const [format, setFormat] = useState<ExportFormat>('markdown');
  const [extras, setExtras] = useState<ExportExtras>(noExtras);
  const [docxStyle, setDocxStyle] = useState<DocxStyle>('book');
  const [pdfTrim, setPdfTrim] = useState<PdfTrim>('6x9');
  /** Ask where to save each full export; otherwise it goes to exports/. */
  const [askWhere, setAskWhere] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [result, setResult] = useState<ExportResult | null>(null);
  const [error, setError] = useState<string | null>(null);
  const open = useRef(true);

  useEffect(() => {
    open.current = true;
    return () => {
      open.current = false;
    };
  }, []);

  useEffect(() => {
    let current = true;
    setListError(null);
    listChapters(rootPath)
      .then((list) => {
        if (!current) return;
        setChapters(list);
        setSelected(list.map((chapter) => chapter.filename));
      })
      .catch((failure) => {
        if (current) setListError(failureText(failure, 'Could not load chapter list.'));
      });
    return () => {
      current = false;
    };
  }, [rootPath]);

  /** The file the author picks in the native save dialog; undefined when they cancel. */
  async function pickDestination(): Promise<string | null | undefined> {
    const extension = format === 'markdown' ? 'md' : format;
    const phrase = formats.find((f) => f.value === format)?.phrase ?? extension;
    const chosen = await saveDialog({
      title: 'Export Manuscript',
      name: suggestedFileName(title, format),
      folder: `${rootPath}/exports`,
      filters: [{ name: phrase, extensions: [extension] }],
    });
    return chosen ?? undefined;
  }

  async function start(kind: ExportKind) {
    setResult(null);
    setError(null);
    let destination: string | null = null;
    if (kind === 'full-manuscript' && askWhere && hasHostBridge()) {
      try {
        const chosen = await pickDestination();
        if (chosen === undefined || !open.current) return;
        destination = chosen;
      } catch (failure) {
        if (open.current) setError(failureText(failure, 'The save dialog could not open.'));
        return;
      }
    }
    setExporting(true);
    try {
      const done = await runExport(kind, {
        folder_path: rootPath,
        format: kind === 'snapshot' ? 'markdown' : format,
        ...extras,
        chapter_filenames: chosenFilenames(chapters, selected),
        docx_style: docxStyle,
        pdf_trim: pdfTrim,
        destination,
      });
      if (open.current) setResult(done);
    } catch (failure) {
      if (open.current) setError(failureText(failure, 'Export failed.'));
    } finally {
      if (open.current) setExporting(false);
    }
  }

  return {
    chapters,
    selected,
    listError,
    format,
    extras,
    exporting,
    result,
    error,
    setFormat,
    docxStyle,
    setDocxStyle,
    pdfTrim,
    setPdfTrim,
    askWhere,
    setAskWhere,
    /** Only the desktop window has a save dialog and a file manager to show. */
    canUseHost: hasHostBridge(),
    showResult: () => {
      if (result) showInFolder(result.output_path).catch((failure) => setError(failureText(failure, 'Could not show the folder.')));
    },
    toggleExtra: (member: keyof ExportExtras) => setExtras((was) => ({ ...was, [member]: !was[member] })),
    toggleChapter: (filename: string) => setSelected((was) => toggled(was, filename)),
    selectAll: () => setSelected((was) => [...was, ...chapters.map((c) => c.filename).filter((name) => !was.includes(name))]),
    clear: () => setSelected([]),
    start: (kind: ExportKind) => void start(kind),
  };
}

export type ExportDialogState = ReturnType<typeof useExportDialog>;
