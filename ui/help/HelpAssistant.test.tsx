import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { deferred, requestsTo, status, stubBackend, unreachable } from '../api/testBackend';
import { HelpAssistant } from './HelpAssistant';

const CHAT = 'POST /api/help/chat';

function openHelp() {
  fireEvent.click(screen.getByRole('button', { name: 'Help' }));
  return screen.getByRole('region', { name: 'Help Assistant' });
}

const questionBox = () => screen.getByRole('textbox', { name: 'Question' }) as HTMLInputElement;

function type(text: string) {
  fireEvent.change(questionBox(), { target: { value: text } });
}

function send(text: string) {
  type(text);
  fireEvent.submit(questionBox().closest('form')!);
}

/** The transcript's bubbles, in order. */
const bubbles = (panel: HTMLElement) => Array.from(panel.querySelectorAll('[data-message]')).map((p) => p.textContent);

describe('HelpAssistant', () => {
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it('starts closed; opened, it shows its empty state', () => {
    render(<HelpAssistant />);
    expect(screen.queryByRole('region', { name: 'Help Assistant' })).toBeNull();
    const panel = openHelp();
    expect(within(panel).getByText('Ask me anything about Tessaly Studio!')).toBeTruthy();
    expect(within(panel).getByText('Features, pipeline, profiles, export...')).toBeTruthy();
    expect(questionBox().placeholder).toBe('Ask about features, pipeline, profiles...');
    expect((screen.getByRole('button', { name: 'Send' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('shows a question once, then exactly one answer, waiting in between', async () => {
    const answer = deferred();
    const sent = stubBackend({ [CHAT]: () => answer.promise });
    render(<HelpAssistant />);
    const panel = openHelp();
    send('  How do I export?  ');

    expect(await within(panel).findByText('Thinking...')).toBeTruthy();
    expect(questionBox().disabled).toBe(true);
    expect(questionBox().value).toBe('');
    answer.resolve({ reply: 'Click Export.\n\n  Then pick EPUB.' });

    expect(await within(panel).findByText(/Click Export/)).toBeTruthy();
    expect(bubbles(panel)).toEqual(['How do I export?', 'Click Export.\n\n  Then pick EPUB.']);
    expect(within(panel).queryByText('Thinking...')).toBeNull();
    expect(requestsTo(sent, CHAT).map((r) => r.body)).toEqual([{ message: 'How do I export?', history: [] }]);
  });

  it('a failure becomes one "Error: " message that later questions carry as history', async () => {
    let calls = 0;
    const sent = stubBackend({
      [CHAT]: () => {
        calls += 1;
        if (calls === 1) return unreachable;
        if (calls === 2) return status(502, {});
        if (calls === 3) return status(400, { detail: 'Type a question first.' });
        return { reply: 'Fine now.' };
      },
    });
    render(<HelpAssistant />);
    const panel = openHelp();

    send('one');
    expect(await within(panel).findByText('Error: Failed to get response. The Tessaly backend did not answer.')).toBeTruthy();
    send('two');
    expect(await within(panel).findByText('Error: Failed to get response')).toBeTruthy();
    send('three');
    expect(await within(panel).findByText('Error: Type a question first.')).toBeTruthy();
    send('four');
    expect(await within(panel).findByText('Fine now.')).toBeTruthy();

    expect(bubbles(panel)).toEqual([
      'one',
      'Error: Failed to get response. The Tessaly backend did not answer.',
      'two',
      'Error: Failed to get response',
      'three',
      'Error: Type a question first.',
      'four',
      'Fine now.',
    ]);
    const last = requestsTo(sent, CHAT)[3].body;
    expect(last.message).toBe('four');
    expect(last.history).toHaveLength(6);
    expect(last.history[1]).toEqual({ role: 'assistant', content: 'Error: Failed to get response. The Tessaly backend did not answer.' });
  });

  it('with 14 messages the next question carries the 10 most recent as history', async () => {
    let n = 0;
    const sent = stubBackend({ [CHAT]: () => ({ reply: `answer ${++n}` }) });
    render(<HelpAssistant />);
    const panel = openHelp();
    for (let i = 1; i <= 7; i++) {
      send(`question ${i}`);
      await within(panel).findByText(`answer ${i}`);
    }
    send('question 8');
    await within(panel).findByText('answer 8');

    const eighth = requestsTo(sent, CHAT)[7].body;
    expect(eighth.message).toBe('question 8');
    expect(eighth.history).toHaveLength(10);
    expect(eighth.history[0]).toEqual({ role: 'user', content: 'question 3' });
    expect(eighth.history[9]).toEqual({ role: 'assistant', content: 'answer 7' });
  });

  it('Enter with only blanks sends nothing and leaves the blanks', () => {
    const sent = stubBackend({ [CHAT]: { reply: 'x' } });
    render(<HelpAssistant />);
    openHelp();
    send('   ');
    expect(questionBox().value).toBe('   ');
    expect(sent).toHaveLength(0);
  });

  it('closing and reopening keeps the transcript; a new assistant starts empty', async () => {
    stubBackend({ [CHAT]: { reply: 'Use Reader Mode.' } });
    const { unmount } = render(<HelpAssistant />);
    let panel = openHelp();
    send('How do I read the book?');
    await within(panel).findByText('Use Reader Mode.');

    fireEvent.click(within(panel).getByRole('button', { name: 'Close help' }));
    expect(screen.queryByRole('region', { name: 'Help Assistant' })).toBeNull();
    panel = openHelp();
    expect(bubbles(panel)).toEqual(['How do I read the book?', 'Use Reader Mode.']);

    fireEvent.keyDown(questionBox(), { key: 'Escape' });
    expect(screen.queryByRole('region', { name: 'Help Assistant' })).toBeNull();

    unmount();
    render(<HelpAssistant />);
    panel = openHelp();
    expect(bubbles(panel)).toEqual([]);
    expect(within(panel).getByText('Ask me anything about Tessaly Studio!')).toBeTruthy();
  });
});
