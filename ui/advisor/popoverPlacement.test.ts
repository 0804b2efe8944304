import { describe, expect, it } from 'vitest';
import { anchorBox, below, placePopover, type Box } from './popoverPlacement';

const box = (left: number, right: number, top: number, bottom: number): Box => ({ left, right, top, bottom });

describe('anchorBox', () => {
  it.each([
    ['one line: start to end at the start’s height', box(100, 108, 50, 70), box(300, 300, 51, 72), box(100, 300, 50, 70)],
    ['two lines: the end’s box, at least 40px wide', box(100, 108, 50, 70), box(60, 60, 80, 100), box(60, 100, 80, 100)],
    ['two lines with a wide end box', box(100, 108, 50, 70), box(60, 160, 80, 100), box(60, 160, 80, 100)],
  ] as const)('%s', (_name, start, end, expected) => {
    expect(anchorBox(start, end)).toEqual(expected);
  });
});

describe('placement', () => {
  const win = { width: 1536, height: 864 };
  it.each([
    ['centred under the passage', box(500, 700, 100, 120), 300, false, { kind: 'at', position: { left: 390, top: 128 } }],
    ['held off the left edge', box(0, 20, 100, 120), 300, false, { kind: 'at', position: { left: 12, top: 128 } }],
    ['held off the right edge', box(1500, 1530, 100, 120), 300, false, { kind: 'at', position: { left: 1104, top: 128 } }],
    ['too low the first time: scroll', box(500, 700, 700, 720), 300, false, { kind: 'scroll' }],
    ['too low later: above', box(500, 700, 700, 720), 300, true, { kind: 'at', position: { left: 390, top: 212 } }],
    ['too low later and no room above: below all the same', box(500, 700, 400, 420), 480, true, { kind: 'at', position: { left: 390, top: 428 } }],
  ] as const)('%s', (_name, anchor, height, scrolled, expected) => {
    expect(placePopover(anchor, win, height, scrolled)).toEqual(expected);
  });

  it('places below a box without testing', () => {
    expect(below(box(500, 700, 800, 820), 1536)).toEqual({ left: 390, top: 828 });
  });
});
