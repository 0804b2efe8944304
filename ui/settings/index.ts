/** The settings' public surface: the global settings dialog. */
export { SettingsDialog } from './SettingsDialog';
