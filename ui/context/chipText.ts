/** How chips and their costs read: sizes, rings, tooltips and the running token estimate. */
import type { ContextChip } from '../api/records';

/** Characters above which a chip is large (amber ring) and very large (red ring). */
export const LARGE_CHIP_CHARS = 6000;
export const VERY_LARGE_CHIP_CHARS = 12000;

/** Tokens above which an estimate is heavy and very heavy. */
export const HEAVY_TOKENS = 1500;
export const VERY_HEAVY_TOKENS = 3000;

/** A chip's size in parentheses: characters below 1000, else thousands with one decimal ("1.2k"). */
export function chipSizeText(chars: number): string {
  return chars < 1000 ? String(chars) : `${(chars / 1000).toFixed(1)}k`;
}

export type ChipRing = 'none' | 'amber' | 'red';

export function chipRing(chars: number): ChipRing {
  if (chars > VERY_LARGE_CHIP_CHARS) return 'red';
  if (chars > LARGE_CHIP_CHARS) return 'amber';
  return 'none';
}

/** The pill's tooltip: name, size, whether it goes with the next message, and a size warning. */
export function chipTooltip(chip: ContextChip, established: boolean): string {
  const chars = chip.content.length;
  const parts = [chip.name, `${chars.toLocaleString()} chars`, established ? 'Established in conversation' : 'Will be sent this turn'];
  const ring = chipRing(chars);
  if (ring === 'red') parts.push('⚠ Very large -- may cause slow responses or timeouts');
  else if (ring === 'amber') parts.push('Large -- takes up significant context');
  return parts.join(' • ');
}

/** The text's characters divided by 4, rounded up. */
export function tokenEstimate(text: string): number {
  return Math.ceil(text.length / 4);
}

/** The warning after an estimate: none up to 1500, " (heavy)" above, " (very heavy ...)" above 3000. */
export function estimateWarning(tokens: number): { text: string; tone: 'amber' | 'red' } | null {
  if (tokens > VERY_HEAVY_TOKENS) return { text: ' (very heavy -- consider trimming)', tone: 'red' };
  if (tokens > HEAVY_TOKENS) return { text: ' (heavy)', tone: 'amber' };
  return null;
}

/** The attached-context line: "none attached", or the count + " profile"/" profiles". */
export function attachedCountText(count: number): string {
  if (count === 0) return 'none attached';
  return `${count} profile${count > 1 ? 's' : ''}`;
}
