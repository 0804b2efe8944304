/**
 * `TextSizeStore`: the interface text size. Each step sets the root font size and the size of
 * text-entry boxes (--text-entry-size).
 */
import { createStore, useStore } from '../../api/store';
import { readAppearance, writeAppearance } from './appearanceApi';

export type TextSize = 'default' | 'larger' | 'larger_plus' | 'largest';

/** Root and text-entry sizes in pixels, in step order. */
export const textSizes: Record<TextSize, { root: number; entry: number }> = {
  default: { root: 16, entry: 16 },
  larger: { root: 17, entry: 17 },
  larger_plus: { root: 18, entry: 19 },
  largest: { root: 19, entry: 22 },
};

export const textSizeStore = createStore<TextSize>('default');

function apply(size: TextSize) {
  const style = document.documentElement.style;
  style.fontSize = `${textSizes[size].root}px`;
  style.setProperty('--text-entry-size', `${textSizes[size].entry}px`);
}

/** The step a stored `ui_scale` names; anything else is `default`. */
export function textSizeFromSetting(value: unknown): TextSize {
  return value === 'larger' || value === 'larger_plus' || value === 'largest' ? value : 'default';
}

export async function loadTextSize(): Promise<void> {
  apply(textSizeStore.get());
  try {
    const size = textSizeFromSetting((await readAppearance()).ui_scale);
    if (size !== textSizeStore.get()) {
      apply(size);
      textSizeStore.set(size);
    }
  } catch {
    // Failures leave the current size.
  }
}

export function setTextSize(size: TextSize): void {
  if (size === textSizeStore.get()) return;
  apply(size);
  textSizeStore.set(size);
  writeAppearance({ ui_scale: size }).catch(() => undefined);
}

export function useTextSize(): [TextSize, (size: TextSize) => void] {
  return [useStore(textSizeStore), setTextSize];
}
