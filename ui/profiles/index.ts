/**
 * The profiles' public surface: the profile editor screen, and the profile text that context
 * chips and the profile chat are built from.
 */
export { ProfileEditor, type ProfileEditorProps } from './ProfileEditor';
export type { RecoveredProfile } from './useUnsavedProfile';
export { profileContextText } from './profileText';
export { hasTraitSections } from './profileTypes';
export type { IncludeOptions } from '../api/records';
export { attachDefault, type ProfileListEntry, type ProfileRecord } from './profileRecord';
