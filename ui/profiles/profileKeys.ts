/** Window-wide keys of the profile editor: Ctrl+S saves, Ctrl+F or Ctrl+H opens find and replace. */
import { useEffect, useRef } from 'react';

type KeyEvent = Pick<KeyboardEvent, 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey' | 'key'>;

/** Which profile editor key an event is, if any. Letters compare without case (Caps Lock). */
export function profileKeyOf(event: KeyEvent): 'save' | 'find' | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  const key = event.key.toLowerCase();
  if (key === 's' && !event.shiftKey) return 'save';
  // Ctrl+Shift+F belongs to project search.
  if ((key === 'f' && !event.shiftKey) || key === 'h') return 'find';
  return null;
}

export function useProfileKeys(handlers: { save(): void; find(): void }) {
  const latest = useRef(handlers);
  latest.current = handlers;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const key = profileKeyOf(event);
      if (!key) return;
      event.preventDefault();
      latest.current[key]();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
