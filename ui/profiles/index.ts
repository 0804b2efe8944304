/** The profiles' public surface: the profile editor screen, and the profile text other features build on. */
export { ProfileEditor } from './ProfileEditor';
export { profileContextText, countWords } from './profileText';
export type { ProfileRecord, ProfileListEntry, IncludeOptions } from './profileRecord';
export { attachDefault, fullRendering } from './profileRecord';
