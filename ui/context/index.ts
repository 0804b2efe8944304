/**
 * Context attachments: the chip kinds, the picker, the attached-context row, and the one store of
 * attached chips (`attachedChips`, read with `useAttachedChips()`) that every AI request of the
 * writing view takes its `context_chips` from.
 */
export { AttachedContextRow } from './AttachedContextRow';
export { ContextPicker, type ContextPickerProps } from './ContextPicker';
export { attachedChips, createAttachedChipsStore, useAttachedChips, type AttachedChipsStore, type AttachedContext } from './attachedChips';
export { chipKind, chipKinds, isProfileKind, type ChipKind } from './chipKinds';
