/**
 * The planning form's state: loaded from the outline when the screen opens (and when the project
 * changes), edited, saved. Nothing can be saved until a load has succeeded, so a failed load
 * never writes an empty form over the author's outline.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import { failureText } from '../api/client';
import { loadOutline, saveOutline } from './planningApi';
import { emptyForm, formFromOutline, outlineFromForm, type PlanningForm } from './planningForm';
import { useUnsavedOutline } from './useUnsavedOutline';

const SAVED_MARK_MS = 2000;

export function usePlanningForm(rootPath: string, onDirtyChange: (dirty: boolean) => void) {
  const [form, setForm] = useState<PlanningForm>(emptyForm);
  const [loading, setLoading] = useState(true);
  const [loaded, setLoaded] = useState(false);
  const [saving, setSaving] = useState(false);
  const [unsaved, setUnsavedState] = useState(false);
  const [justSaved, setJustSaved] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [expanded, setExpanded] = useState<ReadonlySet<number>>(new Set());
  // What the asynchronous steps read when they run.
  const latest = useRef({ form, loaded, saving: false, unsaved, rootPath, mounted: true, onDirtyChange });
  latest.current = { ...latest.current, form, loaded, rootPath, onDirtyChange };
  const savedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  // The close question reads the flag right after a save, before React has drawn it.
  const setUnsaved = useCallback((on: boolean) => {
    latest.current.unsaved = on;
    setUnsavedState(on);
  }, []);

  useEffect(() => {
    latest.current.mounted = true;
    return () => {
      latest.current.mounted = false;
      clearTimeout(savedTimer.current);
    };
  }, []);

  useEffect(() => {
    let current = true;
    setLoading(true);
    setLoaded(false);
    setError(null);
    setForm(emptyForm);
    loadOutline(rootPath)
      .then((outline) => {
        if (!current) return;
        setForm(formFromOutline(outline));
        setExpanded(new Set(outline.sections.map((_, index) => index)));
        setUnsaved(false);
        setLoaded(true);
      })
      .catch((failure) => {
        if (current) setError(failureText(failure, 'Could not load outline.'));
      })
      .finally(() => {
        if (current) setLoading(false);
      });
    return () => {
      current = false;
    };
  }, [rootPath]);

  /** Applies an edit: the form is unsaved from here on. */
  const edit = useCallback((change: (form: PlanningForm) => PlanningForm) => {
    setForm((was) => {
      const next = change(was);
      latest.current.form = next;
      return next;
    });
    setUnsaved(true);
    latest.current.onDirtyChange(true);
  }, []);

  /** Saves the form; true when it was written. Does nothing while a save runs or before a load. */
  const save = useCallback(async (): Promise<boolean> => {
    const state = latest.current;
    if (state.saving || !state.loaded) return false;
    const sent = state.form;
    state.saving = true;
    setSaving(true);
    setError(null);
    try {
      await saveOutline(state.rootPath, outlineFromForm(sent));
      if (!latest.current.mounted) return true;
      // Typing during the save keeps the form unsaved: only what was sent is saved.
      if (latest.current.form === sent) {
        setUnsaved(false);
        latest.current.onDirtyChange(false);
      }
      setJustSaved(true);
      clearTimeout(savedTimer.current);
      savedTimer.current = setTimeout(() => setJustSaved(false), SAVED_MARK_MS);
      return true;
    } catch (failure) {
      if (latest.current.mounted) setError(failureText(failure, 'Could not save outline.'));
      return false;
    } finally {
      latest.current.saving = false;
      if (latest.current.mounted) setSaving(false);
    }
  }, []);

  /** Drops the unsaved edits' claim ("Don't Save"): the app is leaving the form. */
  const forget = useCallback(() => {
    setUnsaved(false);
    latest.current.onDirtyChange(false);
  }, []);
  // A form whose load failed holds no outline: its edits can never be saved, so they are neither
  // journalled (a recovery would write a near-empty outline) nor asked about.
  useUnsavedOutline(rootPath, form, unsaved && loaded, {
    save,
    forget,
    isUnsaved: () => latest.current.unsaved && latest.current.loaded,
  });

  const toggle = useCallback(
    (index: number) =>
      setExpanded((was) => {
        const next = new Set(was);
        if (!next.delete(index)) next.add(index);
        return next;
      }),
    [],
  );

  return {
    form,
    loading,
    loaded,
    saving,
    unsaved,
    justSaved,
    error,
    expanded,
    edit,
    save,
    toggle,
    expandAll: () => setExpanded(new Set(form.sections.map((_, index) => index))),
    collapseAll: () => setExpanded(new Set()),
  };
}
