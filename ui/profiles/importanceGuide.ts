/** What each importance level means to the author: a summary, a paragraph and an example per trait section. */
import type { ImportanceLevel } from './profileTypes';

export type TraitSectionKey = 'physical_traits' | 'personality_traits' | 'motivations' | 'voice_notes' | 'hidden_and_foreshadowing';

export interface ImportanceGuideEntry {
  summary: string;
  detail: string;
  examples: Record<TraitSectionKey, string>;
}

export const importanceGuide: Record<ImportanceLevel, ImportanceGuideEntry> = {
  core: {
    summary: 'Defining. Always sent to AI. Shapes every scene this character appears in.',
    detail:
      "Core traits are the foundation of who this character is. When the AI writes or reviews a scene with this character, Core traits are always present in its context. Use this sparingly -- if everything is Core, nothing stands out. Ask yourself: 'If the AI forgot this trait, would the character feel wrong?'",
    examples: {
      physical_traits:
        "A visible, always-relevant feature.\nExample: 'Tall and broad-shouldered with dark skin and close-cropped silver hair' -- this shapes how others react to Kael in every scene.",
      personality_traits:
        "The trait that drives how they act in every scene.\nExample: 'Plans three moves ahead and distrusts anything he did not plan himself' -- every choice Kael makes runs through this.",
      motivations:
        "The want that pushes them through the whole story.\nExample: 'Needs to prove the fires at Ashenmere were not his fault' -- Kael bends every decision toward this.",
      voice_notes:
        "The way of speaking a reader would recognise blind.\nExample: 'Speaks in short, clipped orders; never asks what he can command' -- without it, Kael stops sounding like Kael.",
      hidden_and_foreshadowing:
        'Rarely appropriate as Core. Hidden traits are meant to be subtle or secret. Consider Present or Background instead.',
    },
  },
  present: {
    summary: 'Regular. Included when this character is in the scene. Shows up often but not always.',
    detail:
      "Present traits are noticeable and come up regularly, but they don't define every single interaction. The AI includes them when this character is active in a scene. Most traits should probably land here -- it's the healthy default for anything that matters but isn't the character's core identity.",
    examples: {
      physical_traits:
        "A feature that shows often, but not in every beat.\nExample: 'Favours his left leg after a long march' -- it turns up in travel and battle scenes, not at the council table.",
      personality_traits:
        "A habit or tendency that colours many scenes.\nExample: 'Dry, understated humour that surfaces when others panic' -- Kael's wit appears often without defining him.",
      motivations:
        "A goal that matters in most of their scenes.\nExample: 'Wants Sera to forgive him before the campaign ends' -- it colours his scenes with her without ruling the rest.",
      voice_notes:
        "A verbal habit that turns up in most conversations.\nExample: 'Calls everyone by their rank, even friends' -- a steady texture in Kael's dialogue.",
      hidden_and_foreshadowing:
        "A hint that should surface regularly so the payoff feels earned.\nExample: 'Flinches at the smell of smoke' -- a recurring clue to what really happened at Ashenmere.",
    },
  },
  background: {
    summary: 'Supporting. Included only when directly relevant. Adds depth without dominating.',
    detail:
      'Background traits are established canon -- the AI knows about them -- but they only surface when the scene makes them relevant. A childhood scar, a past hobby, a rarely-used skill. These add texture and depth when they naturally fit, without cluttering every scene.',
    examples: {
      physical_traits:
        "A detail that matters only when the scene touches it.\nExample: 'A thin scar along his jaw from a training accident' -- mention it when someone looks closely, not every time Kael walks in.",
      personality_traits:
        "A trait that surfaces in the right circumstances.\nExample: 'Hums old marching songs when he thinks he is alone' -- a detail for quiet moments, not everyday ones.",
      motivations:
        "An older goal that sits under the surface.\nExample: 'Once wanted to be a cartographer, not a soldier' -- it surfaces when maps or lost chances come up.",
      voice_notes:
        "A speech trait that appears only in certain moods or company.\nExample: 'Slips into his village dialect when exhausted' -- rare, and telling when it happens.",
      hidden_and_foreshadowing:
        "A seed the AI should know but never push.\nExample: 'Keeps Commander Dren's old signet ring in his pack' -- it matters later; for now it stays in the pack.",
    },
  },
  contextual: {
    summary: 'Situational. Only included when the writer explicitly attaches this profile.',
    detail:
      "Contextual traits are real and canon, but they're so specific that the AI only needs them in certain scenes. A rare allergy, a niche skill, a subplot detail. The writer decides when to attach this profile, and only then does the AI see these traits. Good for keeping AI context lean.",
    examples: {
      physical_traits:
        "A detail needed only in particular scenes.\nExample: 'Cannot tell colours apart in dim light' -- attach the profile for the night-watch chapters.",
      personality_traits:
        "A reaction that belongs to one kind of scene.\nExample: 'Freezes when touched unexpectedly' -- attach it when a scene brings Kael into close contact.",
      motivations:
        "A goal tied to one subplot.\nExample: 'Wants to recover his brother's letters from the archive' -- only the archive chapters need it.",
      voice_notes:
        "Speech for one setting or audience.\nExample: 'Uses full court titles when addressing the council' -- attach it for the council scenes.",
      hidden_and_foreshadowing:
        "A clue for one planted moment.\nExample: 'Recognises the banner Dren's scouts carry' -- attach it for the ambush scene where the clue is planted.",
    },
  },
  hidden: {
    summary: 'Writer-only. Never sent to AI. Private notes and spoilers.',
    detail:
      'Hidden traits are for the writer\'s eyes only. The AI never sees them, so they won\'t influence any generated text. Use this for plot spoilers, future twists, private brainstorming, or meta-notes about the character that would ruin the story if the AI revealed them too early.',
    examples: {
      physical_traits:
        "A physical secret that must not show yet.\nExample: 'The burn on his back is from the fire he started at Ashenmere' -- the AI never sees it, so it cannot give it away.",
      personality_traits:
        "A side of them the reader is not meant to see yet.\nExample: 'Enjoys command more than he admits, even to himself' -- your compass for writing Kael, kept out of every request.",
      motivations:
        "The real reason behind what they do, saved for a reveal.\nExample: 'Hunts Commander Dren to silence him, not to bring him to justice' -- the twist stays yours.",
      voice_notes:
        "Private plans for how their voice will change.\nExample: 'After the reveal, drop the clipped orders: he starts asking questions' -- a plan for later chapters, not for today's text.",
      hidden_and_foreshadowing:
        "Deep spoilers and writer-only planning notes.\nExample: 'Is the prophesied Ember King. Reveal planned for final chapter.' -- the ultimate Hidden trait.",
    },
  },
};

/** The guide's example for a level in a trait section, when there is one. */
export function guideExample(level: string, sectionKey: string): string | undefined {
  const entry = importanceGuide[level as ImportanceLevel];
  return entry?.examples[sectionKey as TraitSectionKey];
}
