/** The geometry of the two-page layout: pages, spreads and the turn step, in pixels. */

export const PAGE_WIDTH = 528;
export const PAGE_HEIGHT = 816;
export const PAGE_GAP = 80;
export const SPREAD_WIDTH = 2 * PAGE_WIDTH + PAGE_GAP; // 1136
export const TURN_STEP = SPREAD_WIDTH + PAGE_GAP; // 1216
export const WHEEL_PAUSE_MS = 350;
/** The margin around the two-page frame. */
export const FRAME_MARGIN = 32;

/** The factor that fits the frame and its margin into an area (never above 1). */
export function fitScale(area: { width: number; height: number }): number {
  const width = SPREAD_WIDTH + 2 * FRAME_MARGIN;
  const height = PAGE_HEIGHT + 2 * FRAME_MARGIN;
  if (area.width <= 0 || area.height <= 0) return 1;
  return Math.min(1, area.width / width, area.height / height);
}

/** The number of spreads in a frame whose content is `scrollWidth` wide (at least 1). */
export function spreadCount(scrollWidth: number): number {
  return Math.max(1, Math.ceil(scrollWidth / TURN_STEP));
}

/** The spread shown at a scroll offset, held between 1 and `count`. */
export function spreadAt(scrollLeft: number, count: number): number {
  return clampSpread(Math.floor(scrollLeft / TURN_STEP) + 1, count);
}

export function clampSpread(spread: number, count: number): number {
  return Math.min(Math.max(spread, 1), Math.max(count, 1));
}

/** The scroll offset of a spread. */
export function spreadOffset(spread: number): number {
  return (spread - 1) * TURN_STEP;
}

/** "{a}–{b} / {p}": the two pages of the spread and the number of pages. */
export function pageRange(spread: number, count: number): string {
  return `${2 * (spread - 1) + 1}–${2 * spread} / ${2 * count}`;
}

/** How full the progress bar is: (spread − 1) / (spreads − 1), or full with a single spread. */
export function progress(spread: number, count: number): number {
  return count <= 1 ? 1 : (spread - 1) / (count - 1);
}
