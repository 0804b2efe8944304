/**
 * `MarkdownEditor`: the one text-editing surface. Created from a starting text, it reports every
 * change and selection to its owner and hands over a live `EditorHandle`. Owners key it by
 * document, so a new document gets a new editor with an empty undo history.
 */
import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { themeStore } from '../kit/preferences/themeStore';
import { createEditorHandle, type EditorHandle } from './EditorHandle';
import { editorExtensions, fontCompartment, themeCompartment } from './editorExtensions';
import { createReplacementScheduler, type ReplacementScheduler } from './ownerReplacement';
import { keepCase, WordLookupPopup, type WordMenuRequest } from './spelling';
import { editorFont, editorTheme } from './theme';

export interface MarkdownEditorProps {
  /** The document text; a later different text replaces the document without an `onChange`. */
  defaultValue: string;
  /** Every change by the user or through the handle, with the new full text. */
  onChange: (text: string) => void;
  /** A CSS font-family list for the document text. */
  font: string;
  /** Called once the editor exists, with its handle. */
  onEditorReady: (handle: EditorHandle) => void;
  /** The text of the main selection after every selection change (empty for a cursor). */
  onSelectionChange?: (text: string) => void;
}

export function MarkdownEditor({ defaultValue, onChange, font, onEditorReady, onSelectionChange }: MarkdownEditorProps) {
  const hostRef = useRef<HTMLDivElement>(null);
  const viewRef = useRef<EditorView | null>(null);
  const schedulerRef = useRef<ReplacementScheduler | null>(null);
  const handleRef = useRef<EditorHandle | null>(null);
  const [lookup, setLookup] = useState<WordMenuRequest | null>(null);
  const closeLookup = useCallback(() => setLookup(null), []);
  const latest = useRef({ onChange, onSelectionChange, onEditorReady, defaultValue, font });
  useLayoutEffect(() => {
    latest.current = { onChange, onSelectionChange, onEditorReady, defaultValue, font };
  });

  useEffect(() => {
    const initial = latest.current;
    let theme = themeStore.get();
    const view = new EditorView({
      parent: hostRef.current!,
      state: EditorState.create({
        doc: initial.defaultValue,
        extensions: editorExtensions({
          theme,
          font: initial.font,
          listeners: {
            onDocChange(text) {
              // The popup's word range belongs to the text it was opened on.
              setLookup(null);
              schedulerRef.current?.noteUserChange();
              latest.current.onChange(text);
            },
            onSelection(text) {
              latest.current.onSelectionChange?.(text);
            },
            onWordMenu: setLookup,
          },
        }),
      }),
    });
    viewRef.current = view;
    schedulerRef.current = createReplacementScheduler(view);

    const followTheme = () => {
      const next = themeStore.get();
      if (next === theme) return;
      theme = next;
      view.dispatch({ effects: themeCompartment.reconfigure(editorTheme(next)) });
    };
    const unsubscribe = themeStore.subscribe(followTheme);
    followTheme(); // the theme may have changed between the read and the subscription

    handleRef.current = createEditorHandle(view);
    initial.onEditorReady(handleRef.current);
    return () => {
      unsubscribe();
      schedulerRef.current?.dispose();
      schedulerRef.current = null;
      viewRef.current = null;
      handleRef.current = null;
      view.destroy();
    };
  }, []);

  useEffect(() => {
    viewRef.current?.dispatch({ effects: fontCompartment.reconfigure(editorFont(font)) });
  }, [font]);

  useEffect(() => {
    schedulerRef.current?.request(defaultValue);
  }, [defaultValue]);

  function chooseEntry(entry: string) {
    const handle = handleRef.current;
    if (lookup && handle && handle.sliceText(lookup.from, lookup.to) === lookup.word) {
      handle.applyEdit({ changes: [{ from: lookup.from, to: lookup.to, insert: keepCase(lookup.word, entry) }] });
      handle.focus();
    }
    setLookup(null);
  }

  return (
    <>
      <div ref={hostRef} className="h-full min-h-0 overflow-hidden bg-[var(--color-bg-primary)]" />
      {lookup && (
        <WordLookupPopup
          key={`${lookup.from}:${lookup.word}`}
          word={lookup.word}
          x={lookup.x}
          y={lookup.y}
          onChoose={chooseEntry}
          onClose={closeLookup}
        />
      )}
    </>
  );
}
