/**
 * A value a section loads when it is shown, and again when `key` changes: the value once it
 * arrives, or the failure's text. A reply that arrives after the key changed is dropped.
 */
import { useEffect, useState } from 'react';

export function useLoaded<T>(load: () => Promise<T>, key: string): { value: T | null; failed: string } {
  const [state, setState] = useState<{ value: T | null; failed: string }>({ value: null, failed: '' });
  useEffect(() => {
    let current = true;
    load()
      .then((value) => current && setState({ value, failed: '' }))
      .catch((error: unknown) => current && setState({ value: null, failed: error instanceof Error ? error.message : String(error) }));
    return () => {
      current = false;
    };
    // The key says when to load again; the loader itself is made anew at each render.
  }, [key]);
  return state;
}
