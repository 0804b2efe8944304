// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ContextChip, ProjectRecord } from '../api/records';
import { createAttachedChipsStore } from '../context';
import type { EditorChatBody, EditorChatReply } from './companionApi';
import { CANCEL_AFTER_MS, TIME_LIMIT_MS } from './companionChat';
import { createCompanionSession, type TurnInputs } from './companionSession';

const project: ProjectRecord = { root_path: '/books/tide', title: 'Tide', default_model: 'openrouter/anthropic/claude', content_mode_default: 'mature' };
const kael: ContextChip = { type: 'character', name: 'Kael', content: 'Profile: Kael (character)' };
const outline: ContextChip = { type: 'note', name: 'Outline', content: 'Act one.' };

type Answer = EditorChatReply | Error | ((body: EditorChatBody, signal: AbortSignal) => Promise<EditorChatReply>);

/** A session whose backend answers from `answers` in turn and records every body. */
function setUp(answers: Answer[] = []) {
  const chips = createAttachedChipsStore();
  const sent: EditorChatBody[] = [];
  let ids = 0;
  const post = vi.fn(async (body: EditorChatBody, signal: AbortSignal) => {
    sent.push(body);
    const answer = answers.shift() ?? { reply: `Answer ${sent.length}`, model_used: 'fake/model' };
    if (answer instanceof Error) throw answer;
    return typeof answer === 'function' ? answer(body, signal) : answer;
  });
  const session = createCompanionSession({ chips, post, newId: () => `conversation-${++ids}` });
  let chapter = { filename: '01-one.md', text: '# One\n\nChapter one.' };
  let selection = '';
  const ask = (question: string) => {
    session.setInput(question);
    const inputs: TurnInputs = { project, chapter: { filename: chapter.filename }, chapterText: () => chapter.text, selection };
    return session.send(inputs);
  };
  return {
    session,
    chips,
    sent,
    ask,
    openChapter: (filename: string, text: string) => (chapter = { filename, text }),
    select: (text: string) => (selection = text),
  };
}

/** A reply that waits until the request is aborted, then fails as fetch does. */
const hang = (_body: EditorChatBody, signal: AbortSignal) =>
  new Promise<EditorChatReply>((_resolve, reject) => signal.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError'))));

describe('a companion conversation', () => {
  it('sends the chapter and the chips once, then only the conversation, under one id', async () => {
    const { chips, sent, ask, session } = setUp();
    chips.attach(kael);
    await ask('What do you think of this passage?');
    chips.attach(outline);
    await ask('Help me brainstorm what happens next');

    expect(sent[0]).toMatchObject({
      category: 'chat',
      text_content: '# One\n\nChapter one.',
      is_full_chapter: true,
      context_chips: [kael],
      model_id: 'openrouter/anthropic/claude',
      content_mode: 'mature',
      project_path: '/books/tide',
      conversation_id: 'conversation-1',
    });
    expect(sent[1]).toMatchObject({ text_content: '', is_full_chapter: false, context_chips: [outline], conversation_id: 'conversation-1' });
    expect(sent[1].messages).toEqual([
      { role: 'user', content: 'What do you think of this passage?' },
      { role: 'assistant', content: 'Answer 1' },
      { role: 'user', content: 'Help me brainstorm what happens next' },
    ]);
    expect(chips.get().established).toEqual(new Set(['character:Kael', 'note:Outline']));
    expect(session.holdsChapter('/books/tide', '01-one.md')).toBe(true);
  });

  it('sends a newly opened chapter with the next question, and the old one again when it is reopened', async () => {
    const { sent, ask, openChapter, session } = setUp();
    await ask('First?');
    openChapter('02-two.md', '# Two\n\nChapter two.');
    expect(session.holdsChapter('/books/tide', '02-two.md')).toBe(false);
    await ask('And this one?');
    await ask('More?');
    openChapter('01-one.md', '# One\n\nChapter one.');
    await ask('Back to the first?');
    expect(sent.map((body) => body.text_content)).toEqual(['# One\n\nChapter one.', '# Two\n\nChapter two.', '', '# One\n\nChapter one.']);
  });

  it('sends a selection with its question, and the chapter still comes with the next question', async () => {
    const { sent, ask, select } = setUp();
    select('  She ran.  ');
    await ask('Is this line too long?');
    select('');
    await ask('And the whole chapter?');
    expect(sent.map((b) => [b.text_content, b.is_full_chapter])).toEqual([
      ['She ran.', false],
      ['# One\n\nChapter one.', true],
    ]);
  });

  it('sends no text with the switch off and no selection', async () => {
    const { sent, ask, session } = setUp();
    session.setIncludeChapter(false);
    await ask('Ideas for a title?');
    expect(sent[0]).toMatchObject({ text_content: '', is_full_chapter: false });
  });

  it('starts afresh after Clear: a new id, the chapter again, no chips', async () => {
    const { sent, ask, session, chips } = setUp();
    chips.attach(kael);
    await ask('First?');
    session.clear();
    expect(session.get()).toMatchObject({ messages: [], error: null, input: '', establishedChapter: null });
    expect(chips.get().chips).toEqual([]);
    await ask('Again?');
    expect(sent[1]).toMatchObject({ conversation_id: 'conversation-2', is_full_chapter: true, context_chips: [], messages: [{ role: 'user', content: 'Again?' }] });
  });

  it('sends the chips and the chapter again after a failed question, which stays in the transcript', async () => {
    const { sent, ask, chips, session } = setUp([new Error('Server returned 500.')]);
    chips.attach(kael);
    await ask('First?');
    expect(session.get()).toMatchObject({ error: 'Server returned 500.', sending: false });
    expect(chips.get().established.size).toBe(0);
    await ask('Second?');
    expect(sent[1]).toMatchObject({ is_full_chapter: true, context_chips: [kael] });
    expect(sent[1].messages.map((m) => m.content)).toEqual(['First?', 'Second?']);
    expect(session.get().error).toBeNull();
  });

  it('answers a dropped conversation by sending the turn again with everything', async () => {
    const { sent, ask, chips, session } = setUp([{ reply: 'One' }, { resend_context: true }, { reply: 'Two' }]);
    chips.attach(kael);
    await ask('First?');
    chips.attach(outline);
    await ask('Second?');
    expect(sent[1]).toMatchObject({ text_content: '', context_chips: [outline] });
    expect(sent[2]).toMatchObject({ text_content: '# One\n\nChapter one.', is_full_chapter: true, context_chips: [kael, outline], context_resent: true });
    expect(sent[2].messages.map((m) => m.content)).toEqual(['First?', 'One', 'Second?']);
    expect(session.get().messages.map((m) => m.content)).toEqual(['First?', 'One', 'Second?', 'Two']);
    expect(session.get().error).toBeNull();
  });

  it('names the model that answered, or keeps the project model, and keeps the cost with the reply', async () => {
    const usage = { prompt_tokens: 1200, completion_tokens: 80, cost_usd: 0.0031 };
    const { ask, session } = setUp([{ reply: 'Yes.', usage }, { reply: 'No.' }]);
    await ask('One?');
    expect(session.get().messages[1]).toEqual({ role: 'assistant', content: 'Yes.', usage });
    expect(session.get().modelLabel).toBe('openrouter/anthropic/claude');
    await ask('Two?');
    expect(session.get().messages[3].usage).toBeNull();
  });

  it('sends nothing for a blank question or while one is running', async () => {
    const { sent, ask, session } = setUp([hang]);
    await ask('   ');
    expect(sent).toHaveLength(0);
    void ask('First?');
    await ask('Second?');
    expect(sent).toHaveLength(1);
    session.cancel();
  });
});

describe('a slow question', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('offers Cancel after 20 seconds, and a cancel reads as such', async () => {
    const { ask, session } = setUp([hang]);
    const asked = ask('Slow?');
    await vi.advanceTimersByTimeAsync(CANCEL_AFTER_MS - 1);
    expect(session.get().showCancel).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(session.get()).toMatchObject({ showCancel: true, sending: true });
    session.cancel();
    await asked;
    expect(session.get()).toMatchObject({
      sending: false,
      showCancel: false,
      error: 'Request cancelled. Rephrase your message and try again.',
    });
    expect(session.get().messages).toEqual([{ role: 'user', content: 'Slow?' }]);
  });

  it('gives up after 180 seconds', async () => {
    const { ask, session } = setUp([hang]);
    const asked = ask('Slow?');
    await vi.advanceTimersByTimeAsync(TIME_LIMIT_MS);
    await asked;
    expect(session.get().error).toBe('Request timed out after 180 seconds. Try fewer attachments or a shorter selection.');
    expect(session.get().sending).toBe(false);
  });

  it('drops the reply of a conversation cleared while it ran', async () => {
    const { ask, session } = setUp([hang]);
    const asked = ask('Slow?');
    session.clear();
    await asked;
    expect(session.get()).toMatchObject({ messages: [], error: null, sending: false });
  });
});
