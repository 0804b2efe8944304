import { describe, expect, it } from 'vitest';
import { workspaceKeyOf } from './useWorkspaceKeys';

const key = (k: string, mods: Partial<Record<'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey', boolean>> = {}) => ({
  key: k,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

describe('workspaceKeyOf', () => {
  it.each([
    [key('s', { ctrlKey: true }), 'save'],
    [key('s', { metaKey: true }), 'save'],
    [key('F', { ctrlKey: true, shiftKey: true }), 'search'],
    [key('S', { ctrlKey: true }), 'save'],
    [key('f', { ctrlKey: true, shiftKey: true }), 'search'],
    [key('s'), null],
    [key('S', { ctrlKey: true, shiftKey: true }), null],
    [key('f', { ctrlKey: true }), null],
    [key('s', { ctrlKey: true, altKey: true }), null],
  ])('%j is %s', (event, expected) => {
    expect(workspaceKeyOf(event)).toBe(expected);
  });
});
