/**
 * The state and actions of the project search dialog: the debounced search, the chosen hits,
 * replacing (asking to save the open document first when it is in the set) and undo.
 */
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { ApiFailure, failureText } from '../api/client';
import {
  allSelections,
  chooseEverything,
  fileSelection,
  toggleFile,
  toggleHit,
  type ChosenHits,
} from './searchChoice';
import {
  findInProject,
  replaceInProject,
  restoreSnapshot,
  type FileMatches,
  type ReplaceResult,
  type ReplaceSelection,
  type SearchResult,
} from './searchApi';

export const SEARCH_DELAY_MS = 300;

/** What the workspace hands to the dialog. */
export interface ProjectSearchProps {
  projectPath: string;
  /** "manuscript/…" or "notes/…" of every file whose edits are not on disk yet (drafts kept in other views too). */
  unsavedFiles: readonly string[];
  /** Saves every unsaved text; resolves false when a save failed or did not happen. */
  onSaveRequest(): Promise<boolean>;
  onFileModifiedByReplace(relpaths: string[]): void;
  onClose(): void;
}

interface LastReplace {
  result: ReplaceResult;
  paths: string[];
}

export function useProjectSearch(props: ProjectSearchProps) {
  const [findText, setFindText] = useState('');
  const [replaceText, setReplaceText] = useState('');
  const [caseSensitive, setCaseSensitive] = useState(false);
  const [wholeWord, setWholeWord] = useState(false);
  const [result, setResult] = useState<SearchResult | null>(null);
  const [searching, setSearching] = useState(false);
  const [searchError, setSearchError] = useState<string | null>(null);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const [chosen, setChosen] = useState<ChosenHits>({});
  const [working, setWorking] = useState(false);
  const [actionError, setActionError] = useState<string | null>(null);
  const [lastReplace, setLastReplace] = useState<LastReplace | null>(null);
  /** A replace that waits for the author's answer about unsaved files it touches. */
  const [pending, setPending] = useState<{ selections: ReplaceSelection[]; files: string[] } | null>(null);

  // The latest inputs, for steps that finish after a re-render (or after the dialog closed).
  const latest = useRef({ props, findText, replaceText, caseSensitive, wholeWord });
  useLayoutEffect(() => {
    latest.current = { props, findText, replaceText, caseSensitive, wholeWord };
  });
  const searchSeq = useRef(0);

  const search = useCallback(async ({ keepReplace }: { keepReplace: boolean }) => {
    const { props: current, findText: query, caseSensitive: case_sensitive, wholeWord: whole_word } = latest.current;
    const seq = ++searchSeq.current;
    setSearching(true);
    setSearchError(null);
    if (!keepReplace) setLastReplace(null);
    try {
      const found = await findInProject(current.projectPath, { query, case_sensitive, whole_word });
      if (seq !== searchSeq.current) return;
      setResult(found);
      setCollapsed(new Set());
      setChosen(chooseEverything(found));
    } catch (error) {
      if (seq !== searchSeq.current) return;
      setSearchError(failureText(error, 'Search failed.'));
      setResult(null);
    }
    setSearching(false);
  }, []);

  // Every change of the find text or a switch starts over: a search 300 ms later.
  useEffect(() => {
    searchSeq.current++;
    setSearching(false);
    if (findText.length < 2) {
      setResult(null);
      setSearchError(null);
      return;
    }
    const timer = window.setTimeout(() => void search({ keepReplace: false }), SEARCH_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [findText, caseSensitive, wholeWord, search]);

  async function replaceNow(selections: ReplaceSelection[]) {
    const { props: current, findText: query, replaceText: replacement, caseSensitive: case_sensitive, wholeWord: whole_word } =
      latest.current;
    setWorking(true);
    setActionError(null);
    const paths = selections.map((selection) => selection.file_relpath);
    try {
      const done = await replaceInProject(current.projectPath, { query, replacement, case_sensitive, whole_word, selections });
      // A replace that failed part-way changed only some files: those are reloaded and undone.
      const changed = done.files ?? paths;
      setLastReplace({ result: done, paths: changed });
      latest.current.props.onFileModifiedByReplace(changed);
      void search({ keepReplace: true });
    } catch (error) {
      setActionError(failureText(error, 'Replace failed.'));
      // Without an answer nobody knows what was written: what is open is read again from disk.
      if (error instanceof ApiFailure && error.status === undefined) latest.current.props.onFileModifiedByReplace(paths);
    }
    setWorking(false);
  }

  function requestReplace(selections: ReplaceSelection[]) {
    if (selections.length === 0) return;
    // A replace never discards text it did not write: unsaved edits to its files are saved first.
    const files = latest.current.props.unsavedFiles.filter((file) => selections.some((selection) => selection.file_relpath === file));
    if (files.length > 0) {
      setPending({ selections, files });
      return;
    }
    void replaceNow(selections);
  }

  async function saveAndContinue() {
    const selections = pending?.selections;
    setPending(null);
    if (!selections) return;
    setActionError(null);
    const saved = await latest.current.props.onSaveRequest().catch(() => false);
    if (!saved) {
      setActionError('Save failed. Replace aborted.');
      return;
    }
    await replaceNow(selections);
  }

  async function undo() {
    if (!lastReplace) return;
    setWorking(true);
    setActionError(null);
    try {
      await restoreSnapshot(latest.current.props.projectPath, lastReplace.result.snapshot_dir);
      setLastReplace(null);
      latest.current.props.onFileModifiedByReplace(lastReplace.paths);
      void search({ keepReplace: true });
    } catch (error) {
      setActionError(failureText(error, 'Undo failed.'));
    }
    setWorking(false);
  }

  return {
    findText,
    setFindText,
    replaceText,
    setReplaceText,
    caseSensitive,
    toggleCase: () => setCaseSensitive((on) => !on),
    wholeWord,
    toggleWholeWord: () => setWholeWord((on) => !on),
    result,
    searching,
    searchError,
    collapsed,
    toggleCollapsed(file: string) {
      setCollapsed((was) => {
        const next = new Set(was);
        if (next.has(file)) next.delete(file);
        else next.add(file);
        return next;
      });
    },
    chosen,
    toggleHit: (file: string, index: number) => setChosen((was) => toggleHit(was, file, index)),
    toggleFile: (file: FileMatches) => setChosen((was) => toggleFile(was, file)),
    working,
    actionError,
    lastReplace,
    pending,
    replaceAll: () => result && requestReplace(allSelections(result, chosen)),
    replaceInFile(file: string) {
      const selection = fileSelection(chosen, file);
      if (selection) requestReplace([selection]);
    },
    replaceHit: (file: string, index: number) => requestReplace([{ file_relpath: file, hit_indices: [index] }]),
    saveAndContinue: () => void saveAndContinue(),
    cancelPending: () => setPending(null),
    undo: () => void undo(),
  };
}

export type ProjectSearchModel = ReturnType<typeof useProjectSearch>;
