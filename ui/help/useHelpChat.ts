/**
 * The help conversation: it lives as long as the assistant is shown (closing the window only
 * hides it), and one question is answered at a time; a question can be cancelled while it waits.
 */
import { useCallback, useRef, useState } from 'react';
import { isAbort } from '../api/client';
import { askHelp } from './helpApi';
import { failureMessage, historyFor, type HelpMessage } from './helpChat';

export function useHelpChat() {
  const [messages, setMessages] = useState<HelpMessage[]>([]);
  const [input, setInput] = useState('');
  const [waiting, setWaiting] = useState(false);
  // Read synchronously, so a second Enter in the same moment cannot send twice.
  const conversation = useRef<HelpMessage[]>([]);
  const busy = useRef(false);
  const inFlight = useRef<AbortController | null>(null);

  const append = useCallback((message: HelpMessage) => {
    conversation.current = [...conversation.current, message];
    setMessages(conversation.current);
  }, []);

  const ask = useCallback(async () => {
    const question = input.trim();
    if (!question || busy.current) return;
    const history = historyFor(conversation.current);
    busy.current = true;
    setWaiting(true);
    setInput('');
    append({ role: 'user', content: question });
    const controller = new AbortController();
    inFlight.current = controller;
    try {
      const answer = await askHelp(question, history, controller.signal);
      append({ role: 'assistant', content: answer.content, usage: answer.usage });
    } catch (error) {
      // Cancelled: the question stays, and no answer is added.
      if (!isAbort(error)) append(failureMessage(error));
    } finally {
      inFlight.current = null;
      busy.current = false;
      setWaiting(false);
    }
  }, [input, append]);

  /** Stops the question that waits; the backend stops the model's call when the request goes. */
  const cancel = useCallback(() => inFlight.current?.abort(), []);

  return { messages, input, setInput, waiting, ask, cancel };
}
