/**
 * `WritingCompanion`: the right-hand panel of the two text views, a free conversation with the AI
 * about the author's text, with the attached context and its picker.
 */
import { useEffect, useRef, useState } from 'react';
import type { ProjectRecord } from '../api/records';
import { useStore, type Store } from '../api/store';
import { AttachedContextRow, ContextPicker, attachedChips, useAttachedChips, type AttachedChipsStore } from '../context';
import { ChatInput, SendButton } from '../kit/chat/ChatParts';
import { PanelWidthToggle } from '../kit/preferences/PanelWidthToggle';
import { panelWidthPx, usePanelWidth, writingCompanionWidthKey } from '../kit/preferences/panelWidth';
import { CompanionContextLine } from './CompanionContextLine';
import { CompanionTranscript } from './CompanionTranscript';
import { companionSession, type CompanionSession } from './companionSession';

export interface WritingCompanionProps {
  project: ProjectRecord;
  openChapter: { filename: string; title: string } | null;
  /** The open chapter's whole text as it stands (unsaved edits included). */
  chapterText(): string;
  /** The editor's current selection. */
  selection: Store<string>;
  /** Opens the New Scene Summary dialog for the selected text. */
  onSummarizeAsScene?(selectedText: string): void;
  onOpenSettings?(): void;
  session?: CompanionSession;
  chips?: AttachedChipsStore;
  /** Whether the context picker is shown, when the workspace holds that (the advisor opens it too). */
  pickerOpen?: boolean;
  onPickerOpenChange?(open: boolean): void;
}

export function WritingCompanion(props: WritingCompanionProps) {
  const { project, openChapter, session = companionSession, chips = attachedChips } = props;
  const state = useStore(session);
  const context = useAttachedChips(chips);
  const selection = useStore(props.selection);
  const [width, setWidth] = usePanelWidth(writingCompanionWidthKey);
  const [ownPickerOpen, setOwnPickerOpen] = useState(false);
  const pickerOpen = props.pickerOpen ?? ownPickerOpen;
  const setPickerOpen = props.onPickerOpenChange ?? setOwnPickerOpen;
  const end = useRef<HTMLDivElement>(null);
  const established = openChapter !== null && session.holdsChapter(project.root_path, openChapter.filename);

  useEffect(() => {
    const timer = window.setTimeout(() => end.current?.scrollIntoView?.({ block: 'end', behavior: 'smooth' }), 50);
    return () => window.clearTimeout(timer);
  }, [state.messages.length, state.sending]);

  const send = () =>
    void session.send({ project, chapter: openChapter, chapterText: props.chapterText, selection: props.selection.get() });
  const summarize = props.onSummarizeAsScene;

  return (
    <aside
      aria-label="Writing Companion"
      style={{ width: panelWidthPx[width] }}
      className="relative flex shrink-0 flex-col border-l border-line bg-panel transition-[width] duration-200"
    >
      <PanelWidthToggle width={width} setWidth={setWidth} />
      <header className="border-b border-line px-4 py-3">
        <div className="flex items-center gap-2">
          <h2 className="flex-1 text-sm font-semibold">Writing Companion</h2>
          {state.messages.length > 0 && (
            <button type="button" title="Clear the conversation and detach all context chips" className="btn btn-ghost px-2 py-0.5 text-xs" onClick={session.clear}>
              Clear
            </button>
          )}
        </div>
        <p className="mt-1 text-xs text-muted">
          General chat. For structured Readability, Structure, or Context review, use the Smart Advisor toolbar above the manuscript.
        </p>
      </header>
      <CompanionContextLine
        selection={selection}
        chapterOpen={openChapter !== null}
        includeChapter={state.includeChapter}
        chapterEstablished={established}
        onIncludeChapter={session.setIncludeChapter}
        onSummarizeAsScene={summarize && (() => summarize(selection.trim()))}
      />
      <AttachedContextRow
        chips={context.chips}
        established={context.established}
        pickerOpen={pickerOpen}
        onTogglePicker={() => setPickerOpen(!pickerOpen)}
        onRemove={chips.remove}
        picker={
          <ContextPicker
            rootPath={project.root_path}
            seriesPath={project.series_path ?? ''}
            currentChapterFilename={openChapter?.filename ?? null}
            existingChips={context.chips}
            onAdd={(chip) => {
              chips.attach(chip);
              setPickerOpen(false);
            }}
            onClose={() => setPickerOpen(false)}
          />
        }
      />
      <div className="min-h-0 flex-1 overflow-y-auto" role="log" aria-label="Conversation">
        <CompanionTranscript state={state} onSuggestion={session.setInput} onCancel={session.cancel} onOpenSettings={props.onOpenSettings} />
        <div ref={end} />
      </div>
      {/* Room on the right for the help button that sits in the window's corner. */}
      <div className="flex items-end gap-2 border-t border-line py-3 pr-16 pl-3">
        <ChatInput
          value={state.input}
          onChange={session.setInput}
          onSend={send}
          label="Message to the Writing Companion"
          placeholder={openChapter ? 'Ask about your writing... (Enter to send)' : 'Open a chapter first'}
          disabled={!openChapter || state.sending}
        />
        <SendButton title="Send (Enter)" disabled={!openChapter || !state.input.trim() || state.sending} onClick={send} />
      </div>
    </aside>
  );
}
