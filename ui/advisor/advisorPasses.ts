/** The three Smart Advisor passes, their subcategories and the labels the bar and popover show. */
import type { PassCategory } from '../editor';

export interface Subcategory {
  key: string;
  label: string;
  help: string;
}

export interface AdvisorPass {
  key: PassCategory;
  label: string;
  subcategories: readonly Subcategory[];
}

export const advisorPasses: readonly AdvisorPass[] = [
  {
    key: 'readability',
    label: 'Readability',
    subcategories: [
      { key: 'grammar', label: 'Grammar', help: 'Grammar and punctuation errors' },
      { key: 'clarity', label: 'Clarity', help: 'Unclear phrasing and ambiguous references' },
      { key: 'redundancy', label: 'Redundancy', help: 'Repeated ideas, filler, redundant words' },
      { key: 'descriptive', label: 'Descriptive', help: 'Opportunities for richer descriptive language' },
    ],
  },
  {
    key: 'structure',
    label: 'Structure',
    subcategories: [
      { key: 'dialogue', label: 'Dialogue', help: 'Authenticity and distinct character voices' },
      { key: 'pov', label: 'POV', help: 'POV consistency and head-hopping' },
      { key: 'tone', label: 'Tone', help: 'Tone and voice consistency' },
      { key: 'character', label: 'Character', help: 'Character development through action' },
      { key: 'pacing', label: 'Pacing', help: 'Rushed transitions, dragging scenes, balance' },
    ],
  },
  {
    key: 'context',
    label: 'Context',
    subcategories: [
      { key: 'character_consistency', label: 'Character', help: 'Actions and speech vs. attached profiles' },
      { key: 'relationships', label: 'Relationships', help: 'Interactions vs. attached relationship dynamics' },
      { key: 'setting', label: 'Setting', help: 'Descriptions vs. attached locations' },
      { key: 'lore', label: 'Lore', help: 'Facts vs. attached world-building' },
    ],
  },
];

export function passByKey(key: PassCategory): AdvisorPass {
  return advisorPasses.find((pass) => pass.key === key)!;
}

// The popover names two subcategories more fully than the bar's menu does.
const popoverLabels: Record<string, string> = {
  ...Object.fromEntries(advisorPasses.flatMap((pass) => pass.subcategories.map((sub) => [sub.key, sub.label]))),
  character_consistency: 'Character Consistency',
  relationships: 'Relationship',
};

/** The label of a subcategory in the issue popover; an unknown key is shown as it is. */
export function subcategoryLabel(key: string): string {
  return Object.hasOwn(popoverLabels, key) ? popoverLabels[key] : key;
}
