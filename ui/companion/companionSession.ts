/**
 * The Writing Companion's conversation: it lives as long as the workspace (through changes of
 * chapter, view and project) until Clear. Each question takes along a selection or, once per
 * chapter, the whole chapter, and the chips not yet sent; the backend keeps what it was sent for
 * the rest of the conversation (`conversation_id`), so nothing is sent twice and nothing is lost.
 */
import { projectContentMode, type ContextChip, type ProjectRecord } from '../api/records';
import { createStore, type Store } from '../api/store';
import { attachedChips, type AttachedChipsStore } from '../context';
import type { ChatMessage, ReplyUsage } from '../kit/chat/chatText';
import { postEditorChat, type EditorChatBody, type EditorChatReply } from './companionApi';
import { CANCEL_AFTER_MS, TIME_LIMIT_MS, chapterKey, chooseTurnText, failureText, type AbortReason } from './companionChat';

export interface CompanionMessage extends ChatMessage {
  /** Tokens and cost of an answer, when the provider reported them. */
  usage?: ReplyUsage | null;
}

export interface CompanionState {
  messages: CompanionMessage[];
  input: string;
  sending: boolean;
  error: string | null;
  /** The model named while waiting: the project's default, then the one that last answered. */
  modelLabel: string | null;
  includeChapter: boolean;
  /** The chapter whose whole text the conversation holds (`chapterKey`), or null. */
  establishedChapter: string | null;
  showCancel: boolean;
  conversationId: string;
}

/** What the workspace holds at the moment a question is sent. */
export interface TurnInputs {
  project: ProjectRecord;
  chapter: { filename: string } | null;
  /** The open chapter's text as it stands now. */
  chapterText(): string;
  selection: string;
}

export interface CompanionDeps {
  chips?: AttachedChipsStore;
  post?: (body: EditorChatBody, signal: AbortSignal) => Promise<EditorChatReply | null>;
  newId?: () => string;
}

export interface CompanionSession extends Store<CompanionState> {
  send(inputs: TurnInputs): Promise<void>;
  cancel(): void;
  clear(): void;
  setInput(input: string): void;
  setIncludeChapter(include: boolean): void;
  /** True when the conversation holds this chapter's text. */
  holdsChapter(rootPath: string, filename: string): boolean;
}

export function createCompanionSession({ chips = attachedChips, post = postEditorChat, newId = () => crypto.randomUUID() }: CompanionDeps = {}): CompanionSession {
  const store = createStore<CompanionState>({
    messages: [],
    input: '',
    sending: false,
    error: null,
    modelLabel: null,
    includeChapter: true,
    establishedChapter: null,
    showCancel: false,
    conversationId: newId(),
  });
  const get = store.get;
  const update = (change: Partial<CompanionState>) => store.set({ ...get(), ...change });
  let running: { controller: AbortController; reason: AbortReason | null } | null = null;

  async function send(inputs: TurnInputs) {
    const question = get().input.trim();
    const { project, chapter } = inputs;
    if (!question || running || !chapter) return;
    const key = chapterKey(project.root_path, chapter.filename);
    const conversationId = get().conversationId;

    const turnText = () => chooseTurnText(inputs.selection, get().includeChapter, get().establishedChapter === key, inputs.chapterText);
    let text = turnText();
    let sentChips: ContextChip[] = chips.unsent();
    const messages: CompanionMessage[] = [...get().messages, { role: 'user', content: question }];
    update({ messages, input: '', sending: true, error: null, modelLabel: project.default_model || null, showCancel: false });

    const run = { controller: new AbortController(), reason: null as AbortReason | null };
    running = run;
    const cancelTimer = window.setTimeout(() => update({ showCancel: true }), CANCEL_AFTER_MS);
    const limitTimer = window.setTimeout(() => {
      run.reason = 'time';
      run.controller.abort();
    }, TIME_LIMIT_MS);

    const body = (resent: boolean): EditorChatBody => ({
      category: 'chat',
      text_content: text.text,
      is_full_chapter: text.isFullChapter,
      messages: messages.map(({ role, content }) => ({ role, content })),
      context_chips: sentChips,
      ...(project.default_model ? { model_id: project.default_model } : {}),
      content_mode: projectContentMode(project),
      project_path: project.root_path ?? null,
      conversation_id: conversationId,
      ...(resent ? { context_resent: true } : {}),
    });

    try {
      let reply = await post(body(false), run.controller.signal);
      if (reply?.resend_context) {
        // The backend dropped this conversation: it gets the chapter and every chip again.
        chips.forgetEstablished();
        update({ establishedChapter: null });
        text = turnText();
        sentChips = [...chips.get().chips];
        reply = await post(body(true), run.controller.signal);
      }
      if (get().conversationId !== conversationId) return;
      update({
        messages: [...get().messages, { role: 'assistant', content: reply?.reply ?? '', usage: reply?.usage ?? null }],
        modelLabel: reply?.model_used || get().modelLabel,
        ...(text.isFullChapter ? { establishedChapter: key } : {}),
      });
      chips.establish(sentChips);
    } catch (error) {
      const shown = failureText(error, run.reason);
      if (shown !== null && get().conversationId === conversationId) update({ error: shown });
    } finally {
      window.clearTimeout(cancelTimer);
      window.clearTimeout(limitTimer);
      if (running === run) {
        running = null;
        update({ sending: false, showCancel: false });
      }
    }
  }

  function abortRunning(reason: AbortReason) {
    if (!running) return;
    running.reason = reason;
    running.controller.abort();
  }

  return {
    ...store,
    send,
    cancel: () => abortRunning('author'),
    clear() {
      abortRunning('cleared');
      running = null;
      chips.clear();
      update({
        messages: [],
        error: null,
        input: '',
        sending: false,
        showCancel: false,
        establishedChapter: null,
        conversationId: newId(),
      });
    },
    setInput: (input) => update({ input }),
    setIncludeChapter: (includeChapter) => update({ includeChapter }),
    holdsChapter: (rootPath, filename) => get().establishedChapter === chapterKey(rootPath, filename),
  };
}

/** The workspace's one conversation. */
export const companionSession: CompanionSession = createCompanionSession();
