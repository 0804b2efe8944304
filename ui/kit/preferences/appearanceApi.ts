/** The two members of the global settings that the preference stores read and write. */
import { api } from '../../api/client';

export interface AppearanceSettings {
  theme?: unknown;
  ui_scale?: unknown;
}

const quiet = { fallback: 'Could not load settings.' };

export function readAppearance(): Promise<AppearanceSettings> {
  return api.get<AppearanceSettings>('/api/settings', quiet);
}

export function writeAppearance(change: { theme: string } | { ui_scale: string }): Promise<unknown> {
  return api.put('/api/settings', change, { fallback: 'Save failed.' });
}
