/**
 * `ThemeStore`: the process-wide colour theme. "dark" has no page attribute; "light" sets
 * data-theme="light" on the page root. Loaded from and saved to the global settings.
 */
import { createStore, useStore } from '../../api/store';
import { readAppearance, writeAppearance } from './appearanceApi';

export type Theme = 'dark' | 'light';

export const themeStore = createStore<Theme>('dark');

function apply(theme: Theme) {
  if (theme === 'light') document.documentElement.setAttribute('data-theme', 'light');
  else document.documentElement.removeAttribute('data-theme');
}

/** Reads the stored theme; any value but "light" is dark. Failures keep the current theme. */
export async function loadTheme(): Promise<void> {
  try {
    const settings = await readAppearance();
    const theme: Theme = settings.theme === 'light' ? 'light' : 'dark';
    apply(theme);
    if (themeStore.get() === theme) themeStore.notify();
    else themeStore.set(theme);
  } catch {
    // The backend may not be up yet; the page keeps its theme.
  }
}

/** Applies a new theme at once and stores it; a failed store is ignored for this run. */
export function setTheme(theme: Theme): void {
  if (theme === themeStore.get()) return;
  apply(theme);
  themeStore.set(theme);
  writeAppearance({ theme }).catch(() => undefined);
}

export function useTheme(): [Theme, (theme: Theme) => void] {
  return [useStore(themeStore), setTheme];
}
