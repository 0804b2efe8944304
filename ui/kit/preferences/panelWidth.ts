/**
 * Widths of the two right-hand chat panels, kept in local storage (one key per panel). Anything
 * but the two names reads as `compact`; storage that cannot be read or written is ignored.
 */
import { useCallback, useState } from 'react';

export type PanelWidth = 'compact' | 'wide';

/** Pixel widths of the two choices. */
export const panelWidthPx: Record<PanelWidth, number> = { compact: 480, wide: 720 };

export const writingCompanionWidthKey = 'tessaly.writingCompanion.width';
export const profileBuilderChatWidthKey = 'tessaly.profileBuilder.chatWidth';

export function readPanelWidth(key: string, storage: () => Storage = () => window.localStorage): PanelWidth {
  try {
    const stored = storage().getItem(key);
    return stored === 'wide' || stored === 'compact' ? stored : 'compact';
  } catch {
    return 'compact';
  }
}

export function writePanelWidth(key: string, width: PanelWidth, storage: () => Storage = () => window.localStorage) {
  try {
    storage().setItem(key, width);
  } catch {
    // A failed write keeps the choice for this visit only.
  }
}

/** The panel's width and a setter that also stores it. */
export function usePanelWidth(key: string): [PanelWidth, (width: PanelWidth) => void] {
  const [width, setWidthState] = useState<PanelWidth>(() => readPanelWidth(key));
  const setWidth = useCallback(
    (next: PanelWidth) => {
      setWidthState(next);
      writePanelWidth(key, next);
    },
    [key],
  );
  return [width, setWidth];
}
