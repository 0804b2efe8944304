/**
 * The help conversation: it lives as long as the assistant is shown (closing the window only
 * hides it), and one question is answered at a time.
 */
import { useCallback, useRef, useState } from 'react';
import { askHelp } from './helpApi';
import { failureMessage, historyFor, type HelpMessage } from './helpChat';

export function useHelpChat() {
  const [messages, setMessages] = useState<HelpMessage[]>([]);
  const [input, setInput] = useState('');
  const [waiting, setWaiting] = useState(false);
  // Read synchronously, so a second Enter in the same moment cannot send twice.
  const conversation = useRef<HelpMessage[]>([]);
  const busy = useRef(false);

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
    try {
      append({ role: 'assistant', content: await askHelp(question, history) });
    } catch (error) {
      append(failureMessage(error));
    } finally {
      busy.current = false;
      setWaiting(false);
    }
  }, [input, append]);

  return { messages, input, setInput, waiting, ask };
}
