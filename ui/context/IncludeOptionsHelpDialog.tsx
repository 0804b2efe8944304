/**
 * `IncludeOptionsHelpDialog`: what each include option sends, when to use it, and what it costs.
 * Hidden traits are the writer's own: they are never sent, whatever is ticked.
 */
import type { ReactNode } from 'react';
import { ModalFrame } from '../kit/dialogParts';

interface OptionHelp {
  title: string;
  description: ReactNode;
  useWhen: string;
  skipWhen: string;
  cost: string;
}

const options: OptionHelp[] = [
  {
    title: 'AI Summary',
    description: (
      <>
        The synthesized one-paragraph summary of the whole profile: the “# Full AI Summary” block at the bottom of the profile
        file. It is the most compact picture of who or what the profile describes.
      </>
    ),
    useWhen: 'The character is in the scene but not at its centre, or you want several profiles attached without crowding the request.',
    skipWhen: 'The profile has no summary yet, or the summary is out of date with what you have written since.',
    cost: 'Typical cost: ~80 to 200 tokens.',
  },
  {
    title: 'Traits',
    description:
      'All trait-block sections of the profile (Physical Traits, Personality Traits, Motivations, Voice Notes, Hidden Traits, Contextual). Every trait carries an importance label in brackets ([core], [present], [background], [contextual], [hidden]) which the AI is instructed to weight when deciding whether to surface it. Traits labelled [hidden] are the exception: they are taken out before anything is sent (see the note at the end).',
    useWhen: 'The character speaks or acts on the page and you want the AI to keep their voice, habits and wants straight.',
    skipWhen: 'The profile is a relationship, location or lore profile (they have no trait sections), or the character is only mentioned.',
    cost: 'Typical cost: 200 to 1500 tokens, depending on how many traits exist.',
  },
  {
    title: 'Overview',
    description: 'The prose introduction you wrote at the top of the profile, in your own words, as opposed to the synthesized recap.',
    useWhen: 'Your overview says something the summary does not: the feel of a place, the core of a character as you see them.',
    skipWhen: 'The AI Summary is attached and already covers it.',
    cost: 'Typical cost: 100 to 600 tokens.',
  },
  {
    title: 'Details',
    description:
      'Every other prose section of the profile. For a character mainly Notes and Relationships Overview; for a relationship its History, Current Dynamic, Hidden Tensions and Emotional Direction; for a location its description, atmosphere and scene notes; for lore its rules, reach and story relevance.',
    useWhen: 'The question turns on something only the details hold: a continuity note, a rule of the magic, the history between two people.',
    skipWhen: 'You are attaching several profiles at once; details add up quickly.',
    cost: 'Typical cost: highly variable — can be the largest section if the profile is detailed.',
  },
];

const combinations: { title: string; text: string }[] = [
  {
    title: 'Summary + Traits (the default)',
    text: 'The recap plus every trait with its weight: enough for the AI to write or judge the character, and light enough to attach 3 or 4 characters at once.',
  },
  {
    title: 'Summary only',
    text: 'The lightest choice: for characters who pass through a scene, or for a quick question where only the gist matters.',
  },
  {
    title: 'Traits only',
    text: 'When the summary is missing or stale but the traits are current, or when voice and behaviour are what you are asking about.',
  },
  {
    title: 'Summary + Traits + Overview + Details (everything)',
    text: 'The whole profile. Use it for the one character a question is about; do not stack it across several profiles, or the request grows heavy, slow and costly.',
  },
  {
    title: 'Overview + Details only',
    text: 'Where relationship, location and lore profiles end up: Traits is disabled for them because they have no trait sections, so their prose carries everything (plus the AI Summary once one exists).',
  },
];

export function IncludeOptionsHelpDialog({ onClose }: { onClose(): void }) {
  return (
    <ModalFrame
      title="What each option does"
      closeTooltip="Close"
      onClose={onClose}
      width="max-w-2xl"
      footer={
        <button type="button" className="btn" onClick={onClose}>
          Close
        </button>
      }
    >
      <div className="space-y-5 text-sm leading-relaxed">
        <p>
          When you attach a profile to the AI chat, you decide which slices of it the AI sees. Each option below sends a
          different portion of the profile, and they combine. The token estimate in the configure panel updates as you toggle
          these on and off, so you can balance richness against cost.
        </p>
        {options.map((option) => (
          <section key={option.title} className="space-y-1.5">
            <h3 className="font-semibold text-brand">{option.title}</h3>
            <p>{option.description}</p>
            <p>
              <span className="font-medium">Use it when:</span> {option.useWhen}
            </p>
            <p>
              <span className="font-medium">Skip it when:</span> {option.skipWhen}
            </p>
            <p className="text-xs text-muted">{option.cost}</p>
          </section>
        ))}
        <h3 className="border-t border-line pt-4 font-semibold">Combinations to recognize</h3>
        {combinations.map((combination) => (
          <section key={combination.title} className="space-y-1">
            <h4 className="font-medium">{combination.title}</h4>
            <p className="text-muted">{combination.text}</p>
          </section>
        ))}
        <h3 className="border-t border-line pt-4 font-semibold">A note about Hidden traits</h3>
        <p>
          Traits marked [hidden] are kept for you, the writer, and are <em>never sent to the AI</em> — not with Traits ticked,
          not with everything ticked. They are removed before any request leaves Tessaly, so the AI can neither use nor reveal
          them. Keep spoilers, planned twists and private notes there. If you want a trait to shape the AI&apos;s writing
          quietly, give it another importance level, such as Background or Contextual.
        </p>
      </div>
    </ModalFrame>
  );
}
