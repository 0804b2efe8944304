/**
 * Spreads of the two-page layout: how many there are and which one shows, recomputed after every
 * layout change and window resize, and turning to a spread or to the one holding an element.
 * The count comes from the text's own width (its last column); the frame then gets a spacer at
 * the end of the last spread, so that spread can scroll fully into view.
 */
import { useCallback, useEffect, useLayoutEffect, useState, type RefObject } from 'react';
import { clampSpread, fitScale, spreadAt, spreadCount, spreadOffset, TURN_STEP } from './spreads';

/** `scale` is the factor the frame is drawn at (it shrinks to fit small windows). */
export function usePaging(clip: RefObject<HTMLElement | null>, active: boolean, layoutKey: string, scale = 1) {
  const [spread, setSpread] = useState(1);
  const [spreads, setSpreads] = useState(1);

  const countOf = (frame: HTMLElement) => spreadCount((frame.firstElementChild as HTMLElement | null)?.scrollWidth ?? 0);

  const measure = useCallback(() => {
    const frame = clip.current;
    if (!frame || !active) return;
    const count = countOf(frame);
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
      const count = countOf(frame);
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
      if (frame) goToSpread(spreadAt(frame.scrollLeft, countOf(frame)) + by);
    },
    [clip, goToSpread],
  );

  /** Shows the spread that holds the element's left edge. */
  const showElement = useCallback(
    (element: Element) => {
      const frame = clip.current;
      if (!frame) return;
      const left = (element.getBoundingClientRect().left - frame.getBoundingClientRect().left) / scale + frame.scrollLeft;
      goToSpread(Math.floor(left / TURN_STEP) + 1);
    },
    [clip, goToSpread, scale],
  );

  return { spread, spreads, goToSpread, turn, showElement, onScroll: measure };
}

/** The scale that fits the two-page frame into the reading area, following its size. */
export function useFitScale(area: RefObject<HTMLElement | null>, active: boolean): number {
  const [scale, setScale] = useState(1);
  useLayoutEffect(() => {
    const target = area.current;
    if (!target || !active) return;
    const update = () => setScale(fitScale({ width: target.clientWidth, height: target.clientHeight }));
    update();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(update);
    observer.observe(target);
    return () => observer.disconnect();
  }, [area, active]);
  return scale;
}
