/** The export dialog's state: the chapter list and selection, the choices, and the last outcome. */
import { useEffect, useRef, useState } from 'react';
import { failureText } from '../api/client';
import type { ChapterEntry } from '../api/records';
import { listChapters, runExport, type ExportExtras, type ExportFormat, type ExportKind, type ExportResult } from './exportApi';
import { chosenFilenames, noExtras, toggled } from './exportChoices';

export function useExportDialog(rootPath: string) {
  const [chapters, setChapters] = useState<ChapterEntry[]>([]);
  const [selected, setSelected] = useState<string[]>([]);
  const [listError, setListError] = useState<string | null>(null);
  const [format, setFormat] = useState<ExportFormat>('markdown');
  const [extras, setExtras] = useState<ExportExtras>(noExtras);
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

  async function start(kind: ExportKind) {
    setExporting(true);
    setResult(null);
    setError(null);
    try {
      const done = await runExport(kind, {
        folder_path: rootPath,
        format: kind === 'snapshot' ? 'markdown' : format,
        ...extras,
        chapter_filenames: chosenFilenames(chapters, selected),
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
    toggleExtra: (member: keyof ExportExtras) => setExtras((was) => ({ ...was, [member]: !was[member] })),
    toggleChapter: (filename: string) => setSelected((was) => toggled(was, filename)),
    selectAll: () => setSelected((was) => [...was, ...chapters.map((c) => c.filename).filter((name) => !was.includes(name))]),
    clear: () => setSelected([]),
    start: (kind: ExportKind) => void start(kind),
  };
}

export type ExportDialogState = ReturnType<typeof useExportDialog>;
