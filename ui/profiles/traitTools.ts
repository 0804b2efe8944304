/** The two per-trait AI tools as the trait block editor uses them: their texts and the trim's Apply rule. */

export const TRIM_FAILED = 'Failed to generate trim suggestion. Check your API key and model settings.';
export const PREVIEW_FAILED = 'Failed to generate preview. Check your API key and model settings.';

export interface TrimResult {
  text: string;
  failed: boolean;
  /** The description the suggestion was written for. */
  source: string;
}

/**
 * "Apply" is offered only for a real suggestion: one that came back, holds text, differs from the
 * description it would replace, and was written for the description as it reads now.
 */
export function canApplyTrim(result: TrimResult | null, description: string): boolean {
  if (!result || result.failed || result.source !== description) return false;
  const suggestion = result.text.trim();
  return suggestion !== '' && suggestion !== description.trim();
}

/** Why a finished trim offers nothing to apply, or null when it does. */
export function trimNote(result: TrimResult | null, description: string): string | null {
  if (!result || result.failed || canApplyTrim(result, description)) return null;
  if (result.source !== description) return 'The description changed since this trim was asked for. Trim again.';
  return result.text.trim() === '' ? 'No shorter version came back. Try again.' : 'The suggestion is the same as the current description.';
}
