/** Window-wide keys while the workspace exists: Ctrl+S saves, Ctrl+Shift+F opens project search. */
import { useEffect, useRef } from 'react';

export interface WorkspaceKeys {
  save(): void;
  search(): void;
}

/** Which workspace key an event is, if any. */
export function workspaceKeyOf(event: Pick<KeyboardEvent, 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey' | 'key'>) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  // Letters compare without case: Caps Lock must not turn the keys off.
  const key = event.key.toLowerCase();
  if (!event.shiftKey && key === 's') return 'save';
  if (event.shiftKey && key === 'f') return 'search';
  return null;
}

export function useWorkspaceKeys(keys: WorkspaceKeys) {
  const latest = useRef(keys);
  latest.current = keys;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const key = workspaceKeyOf(event);
      if (!key) return;
      event.preventDefault();
      latest.current[key]();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
