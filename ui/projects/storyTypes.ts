/** The kinds of story a project can be, in the order the home screen offers them. */
import { BookOpen, BookText, Clapperboard, Feather, Layers, ScrollText, Tv, type LucideIcon } from 'lucide-react';

export interface StoryType {
  value: string;
  label: string;
  range: string;
  hint: string;
  icon: LucideIcon;
}

export const storyTypes: readonly StoryType[] = [
  { value: 'novel', label: 'Novel', range: '50k to 100k words', hint: 'Long-form fiction with subplots and worldbuilding.', icon: BookOpen },
  { value: 'novella', label: 'Novella', range: '18k to 40k', hint: 'Compressed three-act, single POV, tight focus.', icon: BookText },
  {
    value: 'novelette',
    label: 'Novelette',
    range: '8k to 18k',
    hint: "Five-stage structure (Freytag's Pyramid). Single arc.",
    icon: ScrollText,
  },
  {
    value: 'short_story',
    label: 'Short Story',
    range: '2k to 8k',
    hint: 'Pick from Seven-Point, Three-Act, In Medias Res, etc.',
    icon: Feather,
  },
  {
    value: 'serial_fiction',
    label: 'Serial Fiction',
    range: '1.5k to 5k chapters',
    hint: 'Episodic installments with hooks and cliffhangers.',
    icon: Layers,
  },
  {
    value: 'screenplay',
    label: 'Screenplay',
    range: '90 to 120 pages',
    hint: 'Feature film script. Fountain format, three-act structure.',
    icon: Clapperboard,
  },
  { value: 'tv_pilot', label: 'TV Pilot', range: '30 to 60 pages', hint: 'TV episode script. Season arc and episode structure.', icon: Tv },
];

/** The label of a stored story type; "Project" for one not in the table. */
export function storyTypeLabel(value: string): string {
  return storyTypes.find((type) => type.value === value)?.label ?? 'Project';
}

export function findStoryType(value: string | null): StoryType | null {
  return storyTypes.find((type) => type.value === value) ?? null;
}
