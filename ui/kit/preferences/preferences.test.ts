// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from 'vitest';

const settings = vi.hoisted(() => ({
  readAppearance: vi.fn(),
  writeAppearance: vi.fn(),
}));
vi.mock('./appearanceApi', () => settings);

import { loadTheme, setTheme, themeStore } from './themeStore';
import { loadTextSize, setTextSize, textSizeFromSetting, textSizeStore } from './textSizeStore';

const root = document.documentElement;

beforeEach(() => {
  settings.readAppearance.mockReset();
  settings.writeAppearance.mockReset().mockResolvedValue({});
  themeStore.set('dark');
  root.removeAttribute('data-theme');
});

describe('theme store', () => {
  it.each([
    ['light', 'light'],
    ['Light', 'dark'],
    ['dark', 'dark'],
    [undefined, 'dark'],
    [42, 'dark'],
  ])('a stored theme %j loads as %s', async (stored, expected) => {
    settings.readAppearance.mockResolvedValue({ theme: stored });
    await loadTheme();
    expect(themeStore.get()).toBe(expected);
    expect(root.getAttribute('data-theme')).toBe(expected === 'light' ? 'light' : null);
  });

  it('tells listeners on load even when the theme did not change', async () => {
    settings.readAppearance.mockResolvedValue({ theme: 'dark' });
    const listener = vi.fn();
    const stop = themeStore.subscribe(listener);
    await loadTheme();
    stop();
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it('with the backend down stays dark, and a change still applies at once', async () => {
    settings.readAppearance.mockRejectedValue(new Error('Could not load settings.'));
    settings.writeAppearance.mockRejectedValue(new Error('Save failed.'));
    await loadTheme();
    expect(themeStore.get()).toBe('dark');
    setTheme('light');
    expect(root.getAttribute('data-theme')).toBe('light');
    await Promise.resolve();
    expect(themeStore.get()).toBe('light');
  });

  it('writes only the theme, and only when it changes', () => {
    setTheme('dark');
    expect(settings.writeAppearance).not.toHaveBeenCalled();
    setTheme('light');
    expect(settings.writeAppearance).toHaveBeenCalledWith({ theme: 'light' });
  });
});

describe('text size store', () => {
  beforeEach(() => {
    textSizeStore.set('default');
    root.style.fontSize = '';
  });

  it.each([
    ['larger', 'larger'],
    ['larger_plus', 'larger_plus'],
    ['largest', 'largest'],
    ['default', 'default'],
    ['huge', 'default'],
    ['LARGER', 'default'],
    [null, 'default'],
  ])('ui_scale %j gives %s', (stored, expected) => {
    expect(textSizeFromSetting(stored)).toBe(expected);
  });

  it('sizes the page before the settings arrive, then applies the stored step', async () => {
    let answer: (value: unknown) => void = () => undefined;
    settings.readAppearance.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    const loading = loadTextSize();
    expect(root.style.fontSize).toBe('16px');
    answer({ ui_scale: 'larger_plus' });
    await loading;
    expect(root.style.fontSize).toBe('18px');
    expect(root.style.getPropertyValue('--text-entry-size')).toBe('19px');
    expect(textSizeStore.get()).toBe('larger_plus');
  });

  it('keeps 16 px with the backend down and stores a change as ui_scale', async () => {
    settings.readAppearance.mockRejectedValue(new Error('down'));
    await loadTextSize();
    expect(root.style.fontSize).toBe('16px');
    setTextSize('largest');
    expect(root.style.fontSize).toBe('19px');
    expect(root.style.getPropertyValue('--text-entry-size')).toBe('22px');
    expect(settings.writeAppearance).toHaveBeenCalledWith({ ui_scale: 'largest' });
  });
});
