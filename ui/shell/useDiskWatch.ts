/**
 * While a document is shown, asks whether its file changed on disk: when the window regains the
 * focus and every few seconds.
 */
import { useEffect, useRef } from 'react';

export const DISK_CHECK_MS = 5000;

export function useDiskWatch(check: () => void, active: boolean) {
  const latest = useRef(check);
  latest.current = check;
  useEffect(() => {
    if (!active) return;
    const run = () => {
      if (document.visibilityState !== 'hidden') latest.current();
    };
    const timer = window.setInterval(run, DISK_CHECK_MS);
    window.addEventListener('focus', run);
    document.addEventListener('visibilitychange', run);
    return () => {
      window.clearInterval(timer);
      window.removeEventListener('focus', run);
      document.removeEventListener('visibilitychange', run);
    };
  }, [active]);
}
