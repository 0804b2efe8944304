/**
 * The profile chat's rules that need no screen: the behaviour modes, the suggestions, how the
 * input's size reads, and how a failed request reads.
 */
import { ApiFailure } from '../api/client';

export type BehaviorModeId = 'chat' | 'refine' | 'extract_traits' | 'check_consistency';

export interface BehaviorMode {
  id: BehaviorModeId;
  label: string;
  description: string;
}

export const behaviorModes: readonly BehaviorMode[] = [
  { id: 'chat', label: 'Chat', description: 'Open conversation about this profile. Ask anything.' },
  { id: 'refine', label: 'Refine', description: 'Sharpen traits, interpret how AI uses them, or get a summary of the profile.' },
  { id: 'extract_traits', label: 'Extract Traits', description: 'Paste text and name a character. AI extracts traits organized by category.' },
  { id: 'check_consistency', label: 'Check Consistency', description: 'Flags contradictions, overlaps, and importance level mismatches.' },
];

export function behaviorMode(id: BehaviorModeId): BehaviorMode {
  return behaviorModes.find((mode) => mode.id === id) ?? behaviorModes[0];
}

export const profileChatSuggestions = [
  'How would AI use the core traits?',
  "What's missing from this profile?",
  'How does her voice trait affect dialogue?',
] as const;

/** The client's time limit for one question. */
export const PROFILE_CHAT_LIMIT_MS = 90_000;

/** Input lengths above which the box warns (amber) and alarms (red), and the counter shows. */
export const INPUT_WARN_CHARS = 3000;
export const INPUT_ALARM_CHARS = 6000;
export const INPUT_COUNT_FROM_CHARS = 500;

export type SizeTone = 'none' | 'amber' | 'red';

export function inputTone(length: number): SizeTone {
  if (length > INPUT_ALARM_CHARS) return 'red';
  if (length > INPUT_WARN_CHARS) return 'amber';
  return 'none';
}

/** The counter inside the box: null up to 500 characters. */
export function inputCounter(length: number): string | null {
  if (length <= INPUT_COUNT_FROM_CHARS) return null;
  return `${length.toLocaleString()} chars${length > INPUT_ALARM_CHARS ? ' -- may be too large' : ''}`;
}

/** What a failed question shows. */
export function profileChatFailure(error: unknown, timedOut: boolean): string {
  if (timedOut) return 'Request timed out. The model may be overloaded -- try again or switch to a faster model.';
  if (error instanceof ApiFailure) return error.message || 'Chat request failed.';
  return error instanceof Error && error.message ? error.message : 'Chat request failed.';
}
