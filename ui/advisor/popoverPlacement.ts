/** Where the issue popover goes: under the marked passage, scrolled into view once, or above it. */

export const POPOVER_WIDTH = 420;
export const POPOVER_MAX_HEIGHT = 480;
export const POPOVER_GAP = 8;
export const EDGE_MARGIN = 12;
export const SCROLL_MARGIN = 80;

export interface Box {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

export interface Position {
  left: number;
  top: number;
}

/** The passage's box from the boxes of its start and end: the line it sits on, or its end. */
export function anchorBox(start: Box, end: Box): Box {
  if (Math.abs(start.top - end.top) < 2) return { left: start.left, right: end.right, top: start.top, bottom: start.bottom };
  return { left: end.left, right: Math.max(end.right, end.left + 40), top: end.top, bottom: end.bottom };
}

/** Centred under the box, kept inside the window's side margins. */
export function below(box: Box, windowWidth: number): Position {
  const centred = (box.left + box.right) / 2 - POPOVER_WIDTH / 2;
  const left = Math.max(EDGE_MARGIN, Math.min(centred, windowWidth - POPOVER_WIDTH - EDGE_MARGIN));
  return { left, top: box.bottom + POPOVER_GAP };
}

export type Placement = { kind: 'at'; position: Position } | { kind: 'scroll' };

/**
 * Below the passage when the popover fits; otherwise, the first time, scroll the passage to the
 * top (the caller then places it below without testing again), and later times above it when
 * that leaves the top margin, else below all the same.
 */
export function placePopover(box: Box, window: { width: number; height: number }, height: number, scrolledBefore: boolean): Placement {
  const under = below(box, window.width);
  if (under.top + height <= window.height - EDGE_MARGIN) return { kind: 'at', position: under };
  if (!scrolledBefore) return { kind: 'scroll' };
  const aboveTop = box.top - POPOVER_MAX_HEIGHT - POPOVER_GAP;
  return { kind: 'at', position: aboveTop >= EDGE_MARGIN ? { left: under.left, top: aboveTop } : under };
}
