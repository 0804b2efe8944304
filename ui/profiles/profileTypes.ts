/**
 * The profile types, their section templates and the importance levels: all the template
 * knowledge the profile screens hold (the backend stores whatever record it is sent).
 */

export type ProfileTypeKey = 'character' | 'relationship' | 'location' | 'lore' | 'chapter_summary' | 'scene_summary';

export interface SectionTemplate {
  key: string;
  heading: string;
  hasTraitBlocks: boolean;
}

export interface ProfileTypeInfo {
  key: ProfileTypeKey;
  plural: string;
  singular: string;
  /** Shown as a type button in the profile editor's sidebar. */
  offered: boolean;
  sections: SectionTemplate[];
}

const prose = (key: string, heading: string): SectionTemplate => ({ key, heading, hasTraitBlocks: false });
const traits = (key: string, heading: string): SectionTemplate => ({ key, heading, hasTraitBlocks: true });

export const profileTypes: ProfileTypeInfo[] = [
  {
    key: 'character',
    plural: 'Characters',
    singular: 'Character',
    offered: true,
    sections: [
      prose('overview', 'Overview'),
      traits('physical_traits', 'Physical Traits'),
      traits('personality_traits', 'Personality Traits'),
      traits('motivations', 'Motivations'),
      traits('voice_notes', 'Voice Notes'),
      traits('hidden_and_foreshadowing', 'Hidden and Foreshadowing Traits'),
      prose('relationships_overview', 'Relationships Overview'),
      prose('notes', 'Notes'),
    ],
  },
  {
    key: 'relationship',
    plural: 'Relationships',
    singular: 'Relationship',
    offered: true,
    sections: [
      prose('overview', 'Overview'),
      prose('history', 'History'),
      prose('current_dynamic', 'Current Dynamic'),
      prose('hidden_tensions', 'Hidden Tensions'),
      prose('emotional_direction', 'Emotional Direction'),
      prose('notes', 'Notes'),
    ],
  },
  {
    key: 'location',
    plural: 'Locations',
    singular: 'Location',
    offered: true,
    sections: [
      prose('overview', 'Overview'),
      prose('physical_description', 'Physical Description'),
      prose('tone_and_atmosphere', 'Tone and Atmosphere'),
      prose('historical_significance', 'Historical Significance'),
      prose('cultural_significance', 'Cultural Significance'),
      prose('scene_use_notes', 'Scene Use Notes'),
      prose('notes', 'Notes'),
    ],
  },
  {
    key: 'lore',
    plural: 'Lore',
    singular: 'Lore',
    offered: true,
    sections: [
      prose('overview', 'Overview'),
      prose('rule_or_concept', 'Rule or Concept'),
      prose('what_it_affects', 'What It Affects'),
      prose('what_characters_know', 'What Characters Know'),
      prose('story_relevance', 'Story Relevance'),
      prose('notes', 'Notes'),
    ],
  },
  {
    key: 'chapter_summary',
    plural: 'Chapter Summaries',
    singular: 'Chapter Summary',
    offered: false,
    sections: [
      prose('overview', 'Chapter Overview'),
      prose('key_events', 'Key Events'),
      prose('character_moments', 'Character Moments'),
      prose('notes', 'Notes'),
    ],
  },
  {
    key: 'scene_summary',
    plural: 'Scene Summaries',
    singular: 'Scene Summary',
    offered: false,
    sections: [
      prose('overview', 'Scene Overview'),
      prose('characters_present', 'Characters Present'),
      prose('setting', 'Setting'),
      prose('notes', 'Notes'),
    ],
  },
];

/** The type with this key, or undefined for a key outside the table. */
export function profileType(key: string): ProfileTypeInfo | undefined {
  return profileTypes.find((type) => type.key === key);
}

/** The type's section templates in display order; empty for a key outside the table. */
export function templateOf(key: string): SectionTemplate[] {
  return profileType(key)?.sections ?? [];
}

/** The display name of a type; the raw key for one outside the table. */
export function pluralName(key: string): string {
  return profileType(key)?.plural ?? key;
}

export function singularName(key: string): string {
  return profileType(key)?.singular ?? key;
}

/** Chapter and scene summaries: kept in the summary files, listed in chapter and scene order. */
export function isSummaryType(key: string): boolean {
  return key === 'chapter_summary' || key === 'scene_summary';
}

/** True when the type's template has a trait section. */
export function hasTraitSections(key: string): boolean {
  return templateOf(key).some((section) => section.hasTraitBlocks);
}

export const importanceLevels = ['core', 'present', 'background', 'contextual', 'hidden'] as const;
export type ImportanceLevel = (typeof importanceLevels)[number];

/** "core" reads "Core". */
export function levelLabel(level: string): string {
  return level ? level[0].toUpperCase() + level.slice(1) : level;
}
