/**
 * The reader's own settings (font, size, line spacing, reading theme, layout), kept as JSON in
 * local storage. A missing or unreadable entry gives the defaults; a failed write is ignored.
 */
import { editorFonts } from '../editor';

export type ReaderTheme = 'dark' | 'light';
export type ReaderLayout = 'pages' | 'scroll';

export interface ReaderSettings {
  fontFamily: string;
  fontSize: number;
  lineSpacing: number;
  theme: ReaderTheme;
  mode: ReaderLayout;
}

export const READER_SETTINGS_KEY = 'tessaly-reader-settings';

export const defaultReaderSettings: ReaderSettings = {
  fontFamily: editorFonts[0].value,
  fontSize: 18,
  lineSpacing: 1.6,
  theme: 'dark',
  mode: 'pages',
};

export const fontSizes = [14, 16, 18, 20, 22, 24] as const;
export const lineSpacings = [1, 1.25, 1.5, 1.75, 2] as const;

/** Keeps only members of the right type and value; anything else takes the default. */
function sane(stored: Record<string, unknown>): Partial<ReaderSettings> {
  const out: Partial<ReaderSettings> = {};
  if (typeof stored.fontFamily === 'string') out.fontFamily = stored.fontFamily;
  if (typeof stored.fontSize === 'number' && stored.fontSize >= 8 && stored.fontSize <= 72) out.fontSize = stored.fontSize;
  if (typeof stored.lineSpacing === 'number' && stored.lineSpacing >= 0.8 && stored.lineSpacing <= 4) out.lineSpacing = stored.lineSpacing;
  if (stored.theme === 'dark' || stored.theme === 'light') out.theme = stored.theme;
  if (stored.mode === 'pages' || stored.mode === 'scroll') out.mode = stored.mode;
  return out;
}

export function readReaderSettings(storage: Pick<Storage, 'getItem'> = localStorage): ReaderSettings {
  try {
    const stored: unknown = JSON.parse(storage.getItem(READER_SETTINGS_KEY) ?? 'null');
    if (!stored || typeof stored !== 'object' || Array.isArray(stored)) return { ...defaultReaderSettings };
    return { ...defaultReaderSettings, ...sane(stored as Record<string, unknown>) };
  } catch {
    return { ...defaultReaderSettings };
  }
}

/** Lays `change` over `current`, writes the result and returns it. */
export function writeReaderSettings(
  current: ReaderSettings,
  change: Partial<ReaderSettings>,
  storage: Pick<Storage, 'setItem'> = localStorage,
): ReaderSettings {
  const next = { ...current, ...change };
  try {
    storage.setItem(READER_SETTINGS_KEY, JSON.stringify(next));
  } catch {
    // storage full or unavailable: the change holds for this visit only
  }
  return next;
}
