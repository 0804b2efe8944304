/**
 * The planning form's unsaved edits, reported to the close question and the journal of unsaved
 * text as the text their save would write to notes/outline.md: a recovered form comes back as
 * the outline note, and compares with the file line by line.
 */
import { useEffect, useRef } from 'react';
import { addUnsavedSource, noteUnsavedChange } from '../kit/unsavedWork';
import { outlineText } from './planningApi';
import { outlineFromForm, type PlanningForm } from './planningForm';

/** How long edits gather before the outline's text is worked out again. */
const renderDelayMs = 100;

export interface UnsavedOutlinePorts {
  save(): Promise<boolean>;
  /** Drops the form's edits ("Don't Save"). */
  forget(): void;
  /** The form's unsaved flag as of now. */
  isUnsaved(): boolean;
}

export function useUnsavedOutline(rootPath: string, form: PlanningForm, unsaved: boolean, ports: UnsavedOutlinePorts) {
  const latest = useRef({ ports, text: null as string | null });
  latest.current.ports = ports;

  useEffect(() => {
    if (!unsaved) {
      latest.current.text = null;
      return;
    }
    let current = true;
    const timer = setTimeout(() => {
      outlineText(rootPath, outlineFromForm(form))
        .then((text) => {
          if (!current) return;
          latest.current.text = text;
          noteUnsavedChange();
        })
        // The journal keeps the last text it had; the form still holds every edit.
        .catch(() => undefined);
    }, renderDelayMs);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [rootPath, form, unsaved]);

  useEffect(() => {
    const remove = addUnsavedSource({
      texts: () => (latest.current.ports.isUnsaved() ? [{ root: rootPath, relpath: 'notes/outline.md', title: 'Outline', text: latest.current.text }] : []),
      save: () => latest.current.ports.save(),
      discard: () => latest.current.ports.forget(),
    });
    return remove;
  }, [rootPath]);

  // Every edit and save changes what is unsaved.
  useEffect(noteUnsavedChange, [form, unsaved]);
}
