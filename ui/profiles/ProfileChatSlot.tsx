/**
 * THE PLACE OF THE PROFILE BUILDER CHAT.
 *
 * The right-hand column of the profile editor belongs to the profile chat (`ProfileChatPanel`),
 * which its own piece of work builds. It will receive exactly these inputs; until it exists the
 * column stays empty and the centre column takes the room.
 */
import type { ProjectRecord } from '../api/records';
import type { FocusedSection } from './profileEditorState';
import type { ProfileRecord } from './profileRecord';

export interface ProfileChatSlotProps {
  project: ProjectRecord;
  /** The open record, unsaved edits included (its context text is what the chat sends). */
  profile: ProfileRecord | null;
  /** The section that last had focus in the editor. */
  focusedSection: FocusedSection | null;
}

export function ProfileChatSlot(_props: ProfileChatSlotProps) {
  return null;
}
