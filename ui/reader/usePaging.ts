/**
 * Spreads of the two-page layout: how many there are and which one shows, recomputed after every
 * layout change and window resize, and turning to a spread or to the one holding an element.
 */
import { useCallback, useEffect, useLayoutEffect, useState, type RefObject } from 'react';
import { clampSpread, spreadAt, spreadCount, spreadOffset, TURN_STEP } from './spreads';

export function usePaging(clip: RefObject<HTMLElement | null>, active: boolean, layoutKey: unknown) {
  const [spread, setSpread] = useState(1);
  const [spreads, setSpreads] = useState(1);

  const measure = useCallback(() => {
    const frame = clip.current;
    if (!frame || !active) return;
    const count = spreadCount(frame.scrollWidth);
    setSpreads(count);
    setSpread(spreadAt(frame.scrollLeft, count));
  }, [clip, active]);

  useLayoutEffect(measure, [measure, layoutKey]);
  useEffect(() => {
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [measure]);

  const goToSpread = useCallback(
    (target: number) => {
      const frame = clip.current;
      if (!frame) return;
      const count = spreadCount(frame.scrollWidth);
      const next = clampSpread(target, count);
      frame.scrollLeft = spreadOffset(next);
      setSpreads(count);
      setSpread(next);
    },
    [clip],
  );

  /** Turns from the spread at the current scroll offset. */
  const turn = useCallback(
    (by: 1 | -1) => {
      const frame = clip.current;
      if (frame) goToSpread(spreadAt(frame.scrollLeft, spreadCount(frame.scrollWidth)) + by);
    },
    [clip, goToSpread],
  );

  /** Shows the spread that holds the element's left edge. */
  const showElement = useCallback(
    (element: Element) => {
      const frame = clip.current;
      if (!frame) return;
      const left = element.getBoundingClientRect().left - frame.getBoundingClientRect().left + frame.scrollLeft;
      goToSpread(Math.floor(left / TURN_STEP) + 1);
    },
    [clip, goToSpread],
  );

  return { spread, spreads, goToSpread, turn, showElement };
}
