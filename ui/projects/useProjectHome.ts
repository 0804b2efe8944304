/** State and operations of the project home: the modes, the forms, the series browser, the recent list. */
import { useCallback, useEffect, useState } from 'react';
import { failureText } from '../api/client';
import { openDialog } from '../api/host';
import type { ProjectRecord } from '../api/records';
import {
  createBookInSeries,
  createProject,
  createSeries,
  fetchVaultRoot,
  forgetRecentProject,
  inspectFolder,
  loadRecentProjects,
  openProjectFolder,
  type RecentProjectEntry,
  type SeriesBook,
} from './projectsApi';

export type HomeMode = 'main' | 'create_form' | 'series_browser' | 'add_book_form';

export interface BookForm {
  storyType: string | null;
  title: string;
  description: string;
  makeSeries: boolean;
  seriesName: string;
  genre: string;
  tone: string;
  contentMode: string;
}

export const emptyForm: BookForm = {
  storyType: null,
  title: '',
  description: '',
  makeSeries: false,
  seriesName: '',
  genre: '',
  tone: '',
  contentMode: 'general',
};

export interface BrowsedSeries {
  path: string;
  title: string;
  books: SeriesBook[];
}

export const notAProjectText = "This folder doesn't look like a Tessaly project or series.";
export const seriesNameRequiredText = "Series name is required when 'Make this a series' is checked.";
export const forgetQuestion =
  'Remove this project from the recent list?\n\n' +
  'This does NOT delete the folder or any files on disk. It only removes the entry from this list. ' +
  'If the folder still exists, you can restore it later by using Open Project.\n\n' +
  'If you also want to delete the folder, do that yourself in your file explorer.';

export const backendUnreachableText = 'Could not reach the Tessaly backend.';
/** How long the home screen waits for a backend that does not answer before it says so. */
export const RECENT_PATIENCE_MS = 8000;
const RECENT_RETRY_FIRST_MS = 200;
const RECENT_RETRY_MAX_MS = 2000;

/** A failure raised by the screen itself, shown as it is. */
class HomeError extends Error {}

export function useProjectHome(onProjectOpen: (record: ProjectRecord) => void) {
  const [mode, setMode] = useState<HomeMode>('main');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [recent, setRecent] = useState<RecentProjectEntry[]>([]);
  const [recentLoading, setRecentLoading] = useState(true);
  const [vaultRoot, setVaultRoot] = useState('');
  const [form, setForm] = useState<BookForm>(emptyForm);
  const [series, setSeries] = useState<BrowsedSeries | null>(null);

  useEffect(() => {
    // At launch the backend may still be starting: ask again until it answers, and say it cannot
    // be reached only after a while.
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const started = Date.now();
    const attempt = async (delay: number) => {
      try {
        const list = await loadRecentProjects();
        if (!live) return;
        setRecent(list);
        setRecentLoading(false);
        setError((current) => (current === backendUnreachableText ? null : current));
        fetchVaultRoot().then((root) => live && setVaultRoot(root));
      } catch {
        if (!live) return;
        if (Date.now() - started >= RECENT_PATIENCE_MS) {
          setRecentLoading(false);
          setError((current) => current ?? backendUnreachableText);
        }
        timer = setTimeout(() => void attempt(Math.min(delay * 2, RECENT_RETRY_MAX_MS)), delay);
      }
    };
    void attempt(RECENT_RETRY_FIRST_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, []);

  const updateForm = useCallback((change: Partial<BookForm>) => setForm((current) => ({ ...current, ...change })), []);

  /** Runs one action with the busy flag, showing its failure in the error box. */
  const run = useCallback(async (action: () => Promise<void>) => {
    setError(null);
    setBusy(true);
    try {
      await action();
    } catch (caught) {
      setError(failureText(caught));
    } finally {
      setBusy(false);
    }
  }, []);

  function startCreate(storyType: string) {
    setForm({ ...emptyForm, storyType });
    setError(null);
    setMode('create_form');
  }

  function backToMain() {
    setForm(emptyForm);
    setError(null);
    setSeries(null);
    setMode('main');
  }

  function create() {
    const { storyType, title, description, makeSeries, seriesName, genre, tone, contentMode } = form;
    if (!storyType || !title.trim()) return;
    const book = { title: title.trim(), description: description.trim(), story_type: storyType };
    return run(async () => {
      if (makeSeries) {
        if (!seriesName.trim()) throw new HomeError(seriesNameRequiredText);
        const seriesPath = await createSeries({
          name: seriesName.trim(),
          genre: genre.trim(),
          tone: tone.trim(),
          content_mode: contentMode,
        });
        onProjectOpen(await createBookInSeries(seriesPath, book));
      } else {
        onProjectOpen(await createProject(book));
      }
    });
  }

  async function openFolder() {
    setError(null);
    let chosen: string | string[] | null;
    try {
      chosen = await openDialog({ directory: true, multiple: false, title: 'Choose a project or series folder' });
    } catch (caught) {
      setError(failureText(caught));
      return;
    }
    const paths = chosen === null ? [] : Array.isArray(chosen) ? chosen : [chosen];
    if (paths.length !== 1) return;
    await run(async () => {
      const inspection = await inspectFolder(paths[0]);
      if (inspection.kind === 'project') {
        onProjectOpen(await openProjectFolder(inspection.path));
      } else if (inspection.kind === 'series') {
        setSeries({ path: inspection.path, title: inspection.title || 'Series', books: inspection.books ?? [] });
        setMode('series_browser');
      } else {
        throw new HomeError(notAProjectText);
      }
    });
  }

  const openSeriesBook = (book: SeriesBook) =>
    run(async () => onProjectOpen(await openProjectFolder(book.root_path, 'Failed to open book.')));

  function startAddBook() {
    setForm(emptyForm);
    setError(null);
    setMode('add_book_form');
  }

  function backToSeries() {
    setError(null);
    setMode('series_browser');
  }

  function addBook() {
    const { storyType, title, description } = form;
    if (!series || !storyType || !title.trim()) return;
    return run(async () =>
      onProjectOpen(
        await createBookInSeries(series.path, { title: title.trim(), description: description.trim(), story_type: storyType }),
      ),
    );
  }

  function openRecent(entry: RecentProjectEntry) {
    if (!entry.exists) return;
    return run(async () =>
      onProjectOpen(await openProjectFolder(entry.root_path, 'Failed to open project.', 'Could not open project.')),
    );
  }

  async function forgetRecent(entry: RecentProjectEntry) {
    if (!window.confirm(forgetQuestion)) return;
    setError(null);
    try {
      await forgetRecentProject(entry.project_id);
      setRecent((list) => list.filter((item) => item.project_id !== entry.project_id));
    } catch (caught) {
      setError(failureText(caught, 'Could not remove from list.'));
    }
  }

  return {
    mode,
    error,
    busy,
    recent,
    recentLoading,
    vaultRoot,
    form,
    series,
    updateForm,
    startCreate,
    backToMain,
    create,
    openFolder,
    openSeriesBook,
    startAddBook,
    backToSeries,
    addBook,
    openRecent,
    forgetRecent,
  };
}

export type ProjectHomeModel = ReturnType<typeof useProjectHome>;
